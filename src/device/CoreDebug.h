/*
 * Declares a C interface once, as a macro list, and expands it into one pointer type per function
 * and one CORE_DEBUG member per table entry. The binding code expands the same list, so types,
 * members and looked-up names cannot drift apart. Work with the library starts at cd_open, which
 * gives the handle that many other calls take. Calls answer an int result and hand data back
 * through out parameters, often as records that go back through a matching free function. Those
 * records are read straight from memory the library fills, so their field order and sizes are part
 * of the contract.
 */
#pragma once

// The core-debug library of a kit: its functions (one list), records, result codes and the table
// CORE_DEBUG they are bound into. The library is never linked; see CoreDebugObject.
// A logical address is an opaque const void* of the library, given back with cd_free_logical_address.

#include <cstddef>
#include <cstdint>

namespace Morvanth {
namespace Device {

// The codes callers branch on; the library answers codes 0 to 158.
enum CoreDebugResult : int {
    // Table functions return a plain int, so a caller compares with these names but must also cope
    // with a number that has no name here. The values are the library's own: the gaps are intended
    // and nothing may be renumbered.
    CD_OK = 0,
    CD_ERR_INVALID_ADDRESS = 10,
    CD_ERR_INVALID_PARAMETER = 12,
    CD_ERR_CHIP_ACCESS = 13,
    CD_ERR_ALREADY_CONNECTED = 14,
    CD_ERR_INVALID_URI = 15,
    CD_ERR_REQUIRES_CONNECTION = 16,
    // Not only an answer of the library: CORE_DEBUG::addressSpace returns it too, when the list of
    // spaces is null or the reported index is not below the count.
    CD_ERR_UNDETERMINED_ADDRESS_SPACE = 20,
    // A plain test against CD_OK would throw away a valid result here. Callers of the disassembly
    // functions have to accept 24 beside 0, and still give the filled Disassembly back with
    // cd_disassemble_free.
    CD_WINDOW_SHORT = 24, // a disassembly window cut short by the end of the program: a success
    CD_ERR_NO_SYMBOLS_FOR_ADDRESS = 30,
    CD_ERR_NO_SYMBOLS_LOADED = 31,
    CD_ERR_NO_FREE_BREAKPOINT = 33,
    CD_ERR_CANNOT_RESOLVE = 38,
    CD_ERR_NO_CODE_AT_LINE = 39,
    CD_ERR_NO_COMPILE_UNIT = 41,
    CD_ERR_NOT_APPLICABLE_TYPE = 43,
    CD_ERR_INVALID_HANDLE = 44,
    CD_ERR_NO_CHILDREN = 46,
    CD_ERR_OUT_OF_SCOPE = 47,
    CD_ERR_DECODE_UNSUPPORTED = 48,
    CD_ERR_NO_LOCATION = 49,
    CD_ERR_STEP_TIMED_OUT = 50,
    CD_ERR_TYPE_INCOMPLETE = 54,
    CD_ERR_UNDETERMINED_INSTRUCTION_SET = 55,
    CD_ERR_CHILD_WITHOUT_NAME = 59,
    CD_ERR_REGISTER_ONLY = 61,
    CD_ERR_CHILD_WITHOUT_LOCATION = 62,
    CD_ERR_NAMELESS_BITFIELD = 63,
    CD_ERR_NO_LOCATION_AT_PC = 70,
    CD_ERR_EARLIER_STOP_FRAME = 71,
    CD_ERR_NO_LOADER_ENTRY = 88,
    CD_ERR_NOT_IMPLEMENTED = 90,
    CD_ERR_CANNOT_OPEN_FILE = 92,
    CD_ERR_OPERATION_IN_PROGRESS = 97,
    CD_ERR_MAPPING_ADDED = 107,
    CD_ERR_NO_MEMORY_MAP_FILE = 119,
    CD_ERR_FRAME_ZERO_CALL_SITE = 127,
    CD_ERR_NO_GLOBALS_ACCELERATOR = 144
};

// Run-control callback: kind 0 stopped, 1 detached; status points to {status, operation}. The
// receiver owns pc. Called on the library's own thread.
typedef void (*RunControlCallback)(void* in_pContext, int in_nKind, int in_nState, const void* in_pPc,
                                   const int* in_pStatus);

// Element of the list that cd_address_spaces_list_get gives out. CORE_DEBUG reaches one by pointer
// arithmetic, so the size matters as much as the offsets: on a 64-bit build index 2 lies 2 * 24 =
// 48 bytes into the list, and a wrong size would spoil every element but the first.
struct AddressSpace
{
    const char* name;
    uint32_t addressSize; // bytes of an address
    uint32_t wordSize;    // bytes of a data word
    // One byte followed by three bytes of padding, which is why unitSize is expected at offset 20
    // and not at 17.
    uint8_t byteOrder;
    // Converts a number of address units into a buffer size: with unitSize 2, a range of 8 units
    // needs 16 bytes.
    uint32_t unitSize; // bytes of an address unit in buffers
};

// Reached through cd_memory_map_get and released with the whole map by cd_memory_map_free, so
// name, first and last are not given back one by one.
struct MemoryMapRegion
{
    const char* name;
    // Because both ends are inclusive, the length is last - first + 1: values 0x100 to 0x1FF cover
    // 0x100 units, and a region of one unit has equal ends. The numbers come from
    // cd_get_logical_address_value; subtracting the opaque pointers themselves has no meaning.
    const void* first; // logical addresses, both inclusive
    const void* last;
    // The mask for bit 3 is 1 << 3 = 8, so flags of 0x0A mark a read-only region and flags of 0x07
    // do not. Test the bit, not the whole value, since other bits may be set as well.
    uint32_t flags;    // bit 3: read-only
    // Keeps the element at its full length: on a 64-bit build 28 bytes come before it and it adds
    // 20, which makes 48. Without it every region after the first would be read from the wrong
    // place.
    uint32_t reserved[5];
};

// Carries no number or name of its space. The position of the block in MemoryMap::blocks is the
// only link to it, so code that filters or reorders blocks has to carry the position along.
struct MemoryMapBlock
{
    MemoryMapRegion* regions;
    uint32_t count;
};

// One block per address space, in space order.
struct MemoryMap
{
    // blocks[1] holds the regions of space 1. A space index has to be checked against count before
    // it is used here, as addressSpace does for its own list.
    MemoryMapBlock* blocks;
    uint32_t count;
};

// 64-bit handles: compile folders, compilation units, types, functions.
struct HandleList
{
    // The same shape serves several kinds of handle, and the compiler cannot tell them apart. Each
    // list has to go back through the function of its kind: functions through cd_free_functions,
    // compile folders through cd_free_compile_dir_list, units through cd_free_compile_units.
    uint32_t count;
    // Handles are 64 bits wide in a 32-bit build too, so they must not be stored in a pointer or a
    // size_t.
    uint64_t* handles;
};

// Used by the calls that list variables, such as cd_get_globals, cd_get_locals and
// cd_get_child_variables, and given back with cd_free_variables, which also needs the core handle.
// The elements are void* and not uint64_t, so passing a variable where a type or function handle
// is expected does not compile.
struct VariableHandleList
{
    uint32_t count;
    void** handles;
};

// Filled by cd_get_break_addresses_from_source_location, because one source line can have code at
// several addresses. It goes back as a whole through cd_free_logical_address_list;
// cd_free_logical_address is for an address received singly.
struct LogicalAddressList
{
    uint32_t count;
    const void** items;
};

// The caller provides this record, cd_unwind_call_stack fills it, and cd_free_call_stack takes it
// back together with the core handle. The elements of frames are what the in_pFrame parameters
// expect, so the stack is freed only after the last call that uses one of its frames.
struct CallStack
{
    uint32_t frameCount;
    // With frameCount 3, frames[0] is the function now executing and frames[2] the outermost one
    // that was unwound. An unwind with a small in_nDepth may end before the real bottom of the
    // stack.
    void** frames; // frame 0 is the innermost
};

// cd_list_program_bps gives an array of these and its length apart from it.
// cd_free_program_bp_list takes the array pointer alone, so keep the pointer as received and walk
// the list with an index or a second pointer.
struct ProgramBreakpoint
{
    const void* address;
    uint32_t slot;
    uint32_t flags;
};

// cd_set_data_bp and cd_remove_data_bp both take this whole record; no slot number is handed out.
// A caller that wants to remove one data breakpoint later has to keep its range or be able to
// build it again.
struct DataBreakpointRange
{
    const void* first;
    const void* last;
    // read and write are separate switches and not a choice of one, so a range can ask for both
    // kinds of access.
    bool read;
    bool write;
};

// The array comes with its count from cd_get_type_enumerator_descriptions. The function that frees
// it is flagged Unused, so its table entry may be null; code that starts to call it has to change
// the flag in the list or test the entry first.
struct EnumeratorDescription
{
    const char* name;
    // Signed, so an enumerator stored as 0xFFFFFFFF reads as -1. For an enumeration over an
    // unsigned 32-bit type, values from 0x80000000 up need a cast to uint32_t before they are
    // shown.
    int32_t value;
};

// Provided by the caller and holding no pointers, so there is nothing to give back.
// cd_get_type_bitfield_properties and its Optional _ex form fill the same record, which lets a
// caller choose between them after testing the _ex entry for null.
struct BitfieldProperties
{
    uint32_t width;
    uint32_t offset;
};

// One entry of SessionSignatures. The strings belong to the list, so copy what is needed before
// cd_free_session_signatures.
struct SessionSignature
{
    // Same 64-bit form as the handle that cd_add_symbol_file writes, so an entry can be matched to
    // a symbol file without comparing names.
    uint64_t symbolHandle;
    const char* fileSignature;
    // Holds the place of eight bytes. Without it deviceSignature would be read at offset 16
    // instead of 24.
    uint64_t reserved;
    const char* deviceSignature;
};

struct SessionSignatures
{
    uint32_t count;
    SessionSignature* entries;
};

// cd_get_device_to_file_mappings lists these for one address space at a time, so a full picture
// takes one call per space. The address is opaque like the others and has to be turned into a
// number before it can be compared with a range.
struct DeviceToFileMapping
{
    const void* address;
    uint64_t fileOffset;
    uint32_t size;
    uint32_t reserved;
    uint64_t symbolHandle;
};

// Filled in place by the library; cd_free_device_to_file_mappings takes the record itself and not
// the entries pointer.
struct DeviceToFileMappings
{
    uint32_t count;
    DeviceToFileMapping* entries;
};

// This array is freed in its own way: cd_free_debug_instruction_infos wants the address of the
// array pointer and also the count. Both values from
// cd_get_debug_instruction_info_from_source_location therefore have to be kept until then.
struct DebugInstructionInfo
{
    const void* address;
    uint32_t line;
    uint32_t column;
};

// Describes a run of bits from lowestBit upwards. With lowestBit 4 and width 3 it covers bits 4 to
// 6, so a register value of 0x50 gives (0x50 >> 4) & 7 = 5. A mask built as (1 << width) - 1 needs
// a type wider than the field, because shifting by the full width of the type is undefined.
struct RegisterField
{
    uint16_t lowestBit;
    uint16_t width;
    const char* name;
};

// Has no number of its own, while cd_read_register_set and cd_write_register_set pick registers by
// index. The position in the list of cd_core_register_list_get therefore has to be remembered when
// registers are sorted or filtered.
struct RegisterDescription
{
    const char* name;
    uint16_t width;
    uint16_t fieldCount;
    RegisterField* fields;
    // Both flags are bytes and not bool: any nonzero value can be tested, whereas reading a bool
    // whose byte is neither 0 nor 1 is undefined in C++.
    uint8_t readOnly;
    uint8_t readSensitive;
};

// Element of the list from cd_instruction_sets_list_get. The calls that set a breakpoint, run to
// an address or disassemble take the instruction set as an int, not as a pointer to this record.
struct InstructionSet
{
    const char* name;
    int unitWidth;
};

// Counts its size twice, in address units and in bytes, and the two differ where a unit is wider
// than a byte. With a unitSize of 2, an instruction of 4 bytes has length 2. Add length to an
// address, and use byteCount for reading bytes.
struct DisassemblyInstruction
{
    int length; // address units
    // Raw code that may contain zeros, so byteCount is the only valid end mark; string functions
    // would stop too early.
    const uint8_t* bytes;
    int byteCount;
    // Signed for the sake of -1. Converted to an unsigned type it becomes 0xFFFFFFFF, so test for
    // it before any conversion or lookup.
    int instructionSet; // -1 unknown
    const char* text;
};

// Only the block has an address; its instructions carry lengths. Their addresses are found by
// adding up: a block at 0x100 with lengths 2, 1 and 2 has instructions at 0x100, 0x102 and 0x103.
// Skipping an instruction without adding its length misplaces the rest of the block.
struct DisassemblyBlock
{
    const void* address;
    uint64_t reserved;
    // sourceTexts and sourceLines run in parallel and share sourceLineCount: entry i of one
    // belongs to entry i of the other. A count of 0 leaves nothing to read in either.
    const char** sourceTexts;
    int* sourceLines;
    int sourceLineCount;
    DisassemblyInstruction* instructions;
    int instructionCount;
};

// Top of a tree of blocks, instructions and texts. The caller provides this record,
// cd_disassemble_forward or cd_disassemble_backward fills it, and one cd_disassemble_free releases
// it all, so copy texts and bytes that are needed longer.
struct Disassembly
{
    DisassemblyBlock* blocks;
    int count;
};

#if UINTPTR_MAX == UINT64_MAX
// These checks stop the build when a field is added, moved or resized, since a wrong offset would
// otherwise show only as wrong values at run time. They are limited to 64-bit builds because the
// numbers assume pointers of 8 bytes.
static_assert(sizeof(AddressSpace) == 24 && offsetof(AddressSpace, addressSize) == 8 &&
              offsetof(AddressSpace, wordSize) == 12 && offsetof(AddressSpace, byteOrder) == 16 &&
              offsetof(AddressSpace, unitSize) == 20, "address space descriptor");
// Three pointers take 24 bytes, flags 4 and the reserved words 20, which gives 48 with no padding.
static_assert(sizeof(MemoryMapRegion) == 48 && offsetof(MemoryMapRegion, first) == 8 &&
              offsetof(MemoryMapRegion, last) == 16 && offsetof(MemoryMapRegion, flags) == 24, "memory region");
// A pointer and a 32-bit count need 12 bytes; alignment to 8 rounds that up to 16. Where the count
// comes first, as in HandleList, the same 4 bytes of padding sit before the pointer instead of
// after the count.
static_assert(sizeof(MemoryMapBlock) == 16 && offsetof(MemoryMapBlock, count) == 8, "memory map block");
static_assert(sizeof(MemoryMap) == 16 && offsetof(MemoryMap, count) == 8, "memory map");
static_assert(sizeof(HandleList) == 16 && offsetof(HandleList, handles) == 8, "handle list");
static_assert(sizeof(VariableHandleList) == 16 && offsetof(VariableHandleList, handles) == 8, "variable list");
static_assert(sizeof(LogicalAddressList) == 16 && offsetof(LogicalAddressList, items) == 8, "address list");
static_assert(sizeof(CallStack) == 16 && offsetof(CallStack, frames) == 8, "call stack");
static_assert(sizeof(ProgramBreakpoint) == 16, "program breakpoint entry");
static_assert(sizeof(EnumeratorDescription) == 16 && offsetof(EnumeratorDescription, value) == 8, "enumerator");
static_assert(sizeof(SessionSignature) == 32 && offsetof(SessionSignature, fileSignature) == 8 &&
              offsetof(SessionSignature, deviceSignature) == 24, "signature entry");
static_assert(sizeof(SessionSignatures) == 16 && offsetof(SessionSignatures, entries) == 8, "signature list");
// Two fields of 8 bytes put size at 16; size and reserved then fill 8 more, so symbolHandle starts
// at 24.
static_assert(sizeof(DeviceToFileMapping) == 32 && offsetof(DeviceToFileMapping, size) == 16 &&
              offsetof(DeviceToFileMapping, symbolHandle) == 24, "mapping entry");
static_assert(sizeof(DeviceToFileMappings) == 16 && offsetof(DeviceToFileMappings, entries) == 8, "mappings");
// Two 16-bit fields end at offset 4, and the name pointer is aligned to 8.
static_assert(sizeof(RegisterField) == 16 && offsetof(RegisterField, width) == 2 &&
              offsetof(RegisterField, name) == 8, "register field");
// width and fieldCount end at 12, so fields moves up to 16. The two flag bytes end at 26 and
// padding brings the size to 32, the step from one register to the next.
static_assert(sizeof(RegisterDescription) == 32 && offsetof(RegisterDescription, width) == 8 &&
              offsetof(RegisterDescription, fieldCount) == 10 && offsetof(RegisterDescription, fields) == 16 &&
              offsetof(RegisterDescription, readOnly) == 24 && offsetof(RegisterDescription, readSensitive) == 25,
              "register description");
static_assert(sizeof(InstructionSet) == 16 && offsetof(InstructionSet, unitWidth) == 8, "instruction set");
// length is padded from 4 to 8 ahead of bytes, while byteCount and instructionSet share the 8
// bytes from 16 to 24 and need no padding.
static_assert(sizeof(DisassemblyInstruction) == 32 && offsetof(DisassemblyInstruction, bytes) == 8 &&
              offsetof(DisassemblyInstruction, byteCount) == 16 &&
              offsetof(DisassemblyInstruction, instructionSet) == 20 && offsetof(DisassemblyInstruction, text) == 24,
              "instruction record");
// Each count here stands before a pointer or at the end and takes 8 bytes with its padding: 32 + 8
// puts instructions at 40, and 48 + 8 gives the size of 56.
static_assert(sizeof(DisassemblyBlock) == 56 && offsetof(DisassemblyBlock, sourceTexts) == 16 &&
              offsetof(DisassemblyBlock, sourceLines) == 24 && offsetof(DisassemblyBlock, sourceLineCount) == 32 &&
              offsetof(DisassemblyBlock, instructions) == 40 && offsetof(DisassemblyBlock, instructionCount) == 48,
              "disassembly block");
static_assert(sizeof(Disassembly) == 16, "disassembly result");
#endif

// Entries whose arguments no caller fixes carry /* ours */: the arguments are our choice.
// X(name, (arguments), flag) per table entry; flag Required, Optional (callers test the entry for
// null), Unused (never called: may be missing) or Preferred (bound when exported, else the ALT name that follows it fills the entry).
// ALT(name, (arguments), entry) names the fallback of a Preferred entry.
#define MORVANTH_CORE_DEBUG_FUNCTIONS(X, ALT)                                                                   \
    X(cd_get_version, (const char** in_pVersion), Unused) /* ours */                                        \
    X(cd_get_core_type, (void* in_pHandle, const char** in_pType), Unused) /* ours */                       \
    X(cd_open, (void** in_pHandle), Required)                                                                  \
    X(cd_access_set, (void* in_pHandle, int in_nMode), Required)                                               \
    X(cd_close, (void* in_pHandle), Required)                                                                  \
    X(cd_get_last_error, (const char** in_pText), Required)                                                    \
    X(cd_start_log, (const char* in_pPath), Unused) /* ours */                                               \
    X(cd_stop_log, (void), Unused) /* ours */                                                                \
    X(cd_free_string, (const char* in_pText), Required)                                                        \
    X(cd_set_program_bp, (void* in_pHandle, const void* in_pAddress, int in_nInstructionSet, const void** in_pPlaced), Required) \
    X(cd_remove_program_bp, (void* in_pHandle, const void* in_pAddress), Required)                             \
    X(cd_remove_all_program_bps, (void* in_pHandle), Required)                                                 \
    X(cd_list_program_bps, (void* in_pHandle, const ProgramBreakpoint** in_pList, uint32_t* in_pCount), Required) \
    X(cd_free_program_bp_list, (const ProgramBreakpoint* in_pList), Required)                                  \
    X(cd_set_data_bp, (void* in_pHandle, const DataBreakpointRange* in_pRange), Required)                      \
    X(cd_remove_data_bp, (void* in_pHandle, const DataBreakpointRange* in_pRange), Required)                   \
    X(cd_remove_all_data_bps, (void* in_pHandle), Required)                                                    \
    X(cd_list_data_bps, (void* in_pHandle, const DataBreakpointRange** in_pList, uint32_t* in_pCount), Unused) /* ours */ \
    X(cd_free_data_bp_list, (const DataBreakpointRange* in_pList), Unused) /* ours */                        \
    X(cd_unwind_call_stack, (void* in_pHandle, uint32_t in_nDepth, CallStack* in_pStack), Required)            \
    X(cd_free_call_stack, (void* in_pHandle, CallStack* in_pStack), Required)                                  \
    X(cd_get_code_location_from_frame, (void* in_pFrame, const void** in_pAddress), Required)                  \
    X(cd_get_code_location_from_frame_ex, (void* in_pHandle, void* in_pFrame, const void** in_pAddress), Optional) \
    X(cd_get_function_name_for_code_address, (void* in_pHandle, const void* in_pAddress, const char** in_pName), Optional) \
    X(cd_get_call_site_location_from_frame, (void* in_pFrame, const void** in_pAddress), Required)             \
    X(cd_get_call_site_location_from_frame_ex, (void* in_pHandle, void* in_pFrame, const void** in_pAddress), Optional) \
    X(cd_disassemble_forward, (void* in_pHandle, const void* in_pStart, uint32_t in_nCount, bool in_bMixed, int in_nInstructionSet, Disassembly* in_pResult), Required) \
    X(cd_disassemble_backward, (void* in_pHandle, const void* in_pStart, uint32_t in_nCount, bool in_bMixed, int in_nInstructionSet, Disassembly* in_pResult), Required) \
    X(cd_disassemble_free, (Disassembly* in_pResult), Required)                                                \
    X(cd_get_functions, (uint64_t in_nUnit, HandleList* in_pFunctions), Required)                              \
    X(cd_free_functions, (HandleList* in_pFunctions), Required)                                                \
    X(cd_unpack_function_list, (const HandleList* in_pFunctions, uint32_t in_nIndex, uint64_t* in_pFunction), Unused) /* ours */ \
    X(cd_access_function_element, (uint64_t in_nFunction, int in_nElement, uint64_t* in_pValue), Unused) /* ours */ \
    X(cd_get_function_name, (uint64_t in_nFunction, const char** in_pName), Required)                          \
    X(cd_get_function_line_number, (uint64_t in_nFunction, int* in_pLine), Optional)                           \
    X(cd_get_function_address, (void* in_pHandle, uint64_t in_nFunction, const void** in_pAddress), Unused) /* ours */ \
    X(cd_instruction_sets_list_get, (void* in_pHandle, const InstructionSet** in_pList, uint32_t* in_pCount), Required) \
    X(cd_address_spaces_list_get, (void* in_pHandle, const AddressSpace** in_pList, uint32_t* in_pCount), Required) \
    X(cd_get_program_address_space_index, (void* in_pHandle, uint32_t* in_pIndex), Required)                   \
    X(cd_get_data_address_space_index, (void* in_pHandle, uint32_t* in_pIndex), Required)                      \
    X(cd_read_block8, (void* in_pHandle, const void* in_pAddress, uint8_t* in_pBuffer, uint32_t in_nCount), Required) \
    X(cd_read_block16, (void* in_pHandle, const void* in_pAddress, uint16_t* in_pBuffer, uint32_t in_nCount), Required) \
    X(cd_read_block32, (void* in_pHandle, const void* in_pAddress, uint32_t* in_pBuffer, uint32_t in_nCount), Required) \
    X(cd_write_block8, (void* in_pHandle, const void* in_pAddress, const uint8_t* in_pData, uint32_t in_nCount), Required) \
    X(cd_write_block16, (void* in_pHandle, const void* in_pAddress, const uint16_t* in_pData, uint32_t in_nCount), Required) \
    X(cd_write_block32, (void* in_pHandle, const void* in_pAddress, const uint32_t* in_pData, uint32_t in_nCount), Required) \
    X(cd_free_logical_address, (const void* in_pAddress), Required)                                            \
    X(cd_free_logical_address_list, (LogicalAddressList* in_pList), Required)                                  \
    X(cd_clone_logical_address, (const void* in_pAddress, const void** in_pCopy), Required)                    \
    X(cd_get_logical_address_value, (const void* in_pAddress, int in_nReserved, uint64_t* in_pValue, uint32_t* in_pSpace), Required) \
    X(cd_create_logical_address, (void* in_pHandle, uint64_t in_nValue, int in_nReserved, uint32_t in_nSpace, const void** in_pAddress), Required) \
    X(cd_increment_logical_address_value, (const void* in_pAddress, int64_t in_nIncrement), Unused)          \
    X(cd_compare_logical_addresses, (const void* in_pFirst, const void* in_pSecond, int* in_pDiffer), Required) \
    X(cd_memory_map_load_from_file, (void* in_pHandle, const char* in_pPath, const char* in_pName), Unused) /* ours */ \
    X(cd_memory_map_load_from_dir, (void* in_pHandle, const char* in_pFolder, const char* in_pName), Required) \
    X(cd_memory_map_get, (void* in_pHandle, MemoryMap* in_pMap), Required)                                     \
    X(cd_memory_map_free, (void* in_pHandle, MemoryMap* in_pMap), Required) /* ours: the handle */            \
    X(cd_connect, (void* in_pHandle, const char* in_pCoreUri), Required)                                       \
    X(cd_disconnect, (void* in_pHandle), Required)                                                             \
    X(cd_is_connected, (void* in_pHandle, int* in_pConnected), Unused) /* ours */                            \
    X(cd_core_register_list_get, (void* in_pHandle, const RegisterDescription** in_pList, uint32_t* in_pCount), Required) \
    X(cd_read_register_set, (void* in_pHandle, const uint32_t* in_pIndices, void** in_pValues, uint32_t in_nCount), Required) \
    X(cd_write_register_set, (void* in_pHandle, const uint32_t* in_pIndices, void* const* in_pValues, uint32_t in_nCount), Required) \
    X(cd_register_run_control_event_callback, (void* in_pHandle, void* in_pContext, RunControlCallback in_pCallback), Required) \
    X(cd_get_run_control_operation_completion_status, (void* in_pHandle, int* in_pStatus), Unused) /* ours */ \
    X(cd_get_core_state, (void* in_pHandle, int* in_pState), Required)                                         \
    X(cd_run, (void* in_pHandle), Required)                                                                    \
    X(cd_pause, (void* in_pHandle), Required)                                                                  \
    X(cd_run_to_address, (void* in_pHandle, const void* in_pAddress, int in_nInstructionSet), Required)       \
    X(cd_step_instruction, (void* in_pHandle), Required)                                                       \
    X(cd_step_over, (void* in_pHandle), Required)                                                              \
    X(cd_step_source_line, (void* in_pHandle, int in_nMode), Required)                                         \
    X(cd_step_over_source_line, (void* in_pHandle, int in_nMode), Required)                                    \
    X(cd_step_out, (void* in_pHandle, int in_nFrames), Required)                                               \
    X(cd_get_program_location, (void* in_pHandle, const void** in_pAddress), Required)                         \
    X(cd_set_program_location, (void* in_pHandle, const void* in_pAddress), Required)                          \
    X(cd_free_function_return_info, (void* in_pInfo), Unused) /* ours */                                     \
    X(cd_add_symbol_file, (const char* in_pPath, void* in_pHandle, uint64_t* in_pSymbolHandle), Required)     \
    X(cd_get_elf_sections, (uint64_t in_nSymbolHandle, void** in_pSections, uint32_t* in_pCount), Unused) /* ours */ \
    X(cd_free_elf_sections, (void* in_pSections), Unused) /* ours */                                         \
    X(cd_get_device_to_file_mappings, (void* in_pHandle, uint32_t in_nSpace, DeviceToFileMappings* in_pList), Required) \
    X(cd_free_device_to_file_mappings, (DeviceToFileMappings* in_pList), Required)                             \
    X(cd_add_device_to_file_mapping, (void* in_pHandle, const DeviceToFileMapping* in_pMapping), Unused) /* ours */ \
    X(cd_remove_device_to_file_mapping, (void* in_pHandle, const DeviceToFileMapping* in_pMapping), Unused) /* ours */ \
    X(cd_remove_symbol_file, (uint64_t in_nSymbolHandle), Required)                                            \
    X(cd_get_session_signatures, (void* in_pHandle, SessionSignatures* in_pList), Required)                    \
    X(cd_free_session_signatures, (SessionSignatures* in_pList), Required)                                     \
    X(cd_get_compile_dir_list, (uint64_t in_nSymbolHandle, HandleList* in_pFolders), Required)                 \
    X(cd_free_compile_dir_list, (HandleList* in_pFolders), Required)                                           \
    X(cd_get_compile_dir_path, (uint64_t in_nFolder, const char** in_pPath), Required)                         \
    X(cd_resolve_with_equivalent_paths, (void* in_pHandle, const char* in_pFrom, const char* in_pTo, bool in_bFolder, void* in_pReserved), Required) \
    X(cd_get_logical_path, (uint64_t in_nUnit, const char** in_pPath), Required)                               \
    X(cd_get_physical_path, (uint64_t in_nUnit, const char** in_pPath), Required)                              \
    X(cd_get_compile_units, (uint64_t in_nFolder, HandleList* in_pUnits), Required)                            \
    X(cd_get_included_files_from_primary_compilation_unit, (uint64_t in_nUnit, HandleList* in_pUnits), Optional) \
    X(cd_free_compile_units, (HandleList* in_pUnits), Required)                                                \
    X(cd_get_source_info_for_code_address, (void* in_pHandle, const void* in_pAddress, uint32_t* in_pLine), Required) \
    X(cd_get_physical_file_path_for_code_address, (void* in_pHandle, const void* in_pAddress, const char** in_pPath), Required) \
    X(cd_get_logical_file_path_for_code_address, (void* in_pHandle, const void* in_pAddress, const char** in_pFolder, const char** in_pFile, const char** in_pPath), Required) \
    X(cd_get_break_addresses_from_source_location, (void* in_pHandle, const char* in_pFile, int in_nLine, LogicalAddressList* in_pList), Required) \
    X(cd_get_single_break_address_from_source_location, (void* in_pHandle, const char* in_pFile, int in_nLine, const void** in_pAddress), Required) \
    X(cd_get_debug_instruction_info_from_source_location, (void* in_pHandle, const char* in_pFile, int in_nLine, DebugInstructionInfo** in_pInfos, uint32_t* in_pCount), Required) \
    X(cd_free_debug_instruction_infos, (DebugInstructionInfo** in_pInfos, uint32_t in_nCount), Required)       \
    X(cd_look_up_code_symbol_by_name, (void* in_pHandle, const char* in_pName, const void** in_pAddress), Unused) /* ours */ \
    X(cd_get_types, (uint64_t in_nUnit, HandleList* in_pTypes), Unused) /* ours */                           \
    X(cd_free_types, (HandleList* in_pTypes), Unused) /* ours */                                             \
    X(cd_get_child_types, (uint64_t in_nType, HandleList* in_pTypes), Required)                                \
    X(cd_free_enumerator_descriptions, (const EnumeratorDescription* in_pEntries), Unused) /* ours */        \
    X(cd_is_member_bitfield, (uint64_t in_nType, bool* in_pBitfield), Required)                                \
    X(cd_is_member_bitfield_ex, (uint64_t in_nType, bool* in_pBitfield), Optional)                             \
    X(cd_get_kind_of_type, (uint64_t in_nType, int* in_pKind), Required)                                       \
    X(cd_get_type_name, (uint64_t in_nType, const char** in_pName), Required)                                  \
    X(cd_get_type_size, (uint64_t in_nType, uint32_t* in_pSize), Required)                                     \
    X(cd_get_type_qualifiers, (uint64_t in_nType, uint32_t* in_pQualifiers), Preferred)                        \
    ALT(cd_get_type_cv_qualifiers, (uint64_t in_nType, uint32_t* in_pQualifiers), cd_get_type_qualifiers)     \
    X(cd_get_array_type_size, (uint64_t in_nType, uint32_t* in_pCount), Required)                              \
    X(cd_get_type_enumerator_descriptions, (uint64_t in_nType, const EnumeratorDescription** in_pEntries, uint32_t* in_pCount), Required) \
    X(cd_get_function_return_type, (uint64_t in_nType, uint64_t* in_pReturnType), Unused) /* ours */         \
    X(cd_get_type_bitfield_properties, (uint64_t in_nType, BitfieldProperties* in_pProperties), Required)     \
    X(cd_get_type_bitfield_properties_ex, (uint64_t in_nType, BitfieldProperties* in_pProperties), Optional)  \
    X(cd_variable_get_kind_of_type, (void* in_pVariable, int* in_pKind), Unused) /* ours */                 \
    X(cd_variable_get_type_name, (void* in_pVariable, const char** in_pName), Unused) /* ours */            \
    X(cd_variable_get_type_size, (void* in_pVariable, uint32_t* in_pSize), Unused) /* ours */               \
    X(cd_variable_get_type_qualifiers, (void* in_pVariable, uint32_t* in_pQualifiers), Unused) /* ours */   \
    X(cd_variable_get_type_cv_qualifiers, (void* in_pVariable, uint32_t* in_pQualifiers), Unused) /* ours */ \
    X(cd_variable_get_array_type_size, (void* in_pVariable, uint32_t* in_pCount), Unused) /* ours */        \
    X(cd_variable_type_enumerator_descriptions, (void* in_pVariable, const EnumeratorDescription** in_pEntries, uint32_t* in_pCount), Unused) /* ours */ \
    X(cd_variable_get_function_return_type, (void* in_pVariable, uint64_t* in_pReturnType), Unused) /* ours */ \
    X(cd_variable_get_type_bitfield_properties, (void* in_pVariable, BitfieldProperties* in_pProperties), Unused) /* ours */ \
    X(cd_get_globals, (void* in_pHandle, VariableHandleList* in_pList), Required)                              \
    X(cd_get_locals, (void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList), Required)              \
    X(cd_get_asm_cu_variables, (void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList), Required)    \
    X(cd_get_file_scope_statics_by_frame, (void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList), Required) \
    X(cd_get_active_variables, (void* in_pHandle, void* in_pFrame, int in_nScope, int in_nReserved, VariableHandleList* in_pList), Required) \
    X(cd_get_variable_name, (void* in_pVariable, const char** in_pName), Required)                             \
    X(cd_get_variable_location_info, (void* in_pVariable, const void** in_pInfo), Unused) /* ours */         \
    X(cd_get_variable_lifetime_class, (void* in_pVariable, int* in_pClass), Required)                          \
    X(cd_get_type_of_variable, (void* in_pVariable, uint64_t* in_pType), Required)                             \
    X(cd_get_address_of_variable, (void* in_pHandle, void* in_pVariable, const void** in_pAddress), Required)  \
    X(cd_free_variables, (void* in_pHandle, VariableHandleList* in_pList), Required)                           \
    X(cd_get_child_variables, (void* in_pVariable, VariableHandleList* in_pList), Required)                    \
    X(cd_get_variable_array_entries, (void* in_pVariable, uint32_t in_nFirst, uint32_t in_nCount, VariableHandleList* in_pList), Required) \
    X(cd_read_variable, (void* in_pHandle, void* in_pVariable, void** in_pData), Required)                     \
    X(cd_write_variable, (void* in_pHandle, void* in_pVariable, const void* in_pData), Required)               \
    X(cd_variable_data_to_string, (int in_nFormat, const void* in_pData, const char** in_pText), Required)     \
    X(cd_variable_string_to_data, (int in_nFormat, const char* in_pText, void** in_pData), Required)           \
    X(cd_read_variable_as_string, (void* in_pHandle, void* in_pVariable, int in_nFormat, const char** in_pText), Unused) /* ours */ \
    X(cd_free_variable_data, (void* in_pData), Required)                                                       \
    X(cd_get_formal_parameters, (void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList), Required)   \
    X(cd_variable_address_ranges, (void* in_pHandle, void* in_pVariable, void** in_pRanges, uint32_t* in_pCount), Unused) /* ours */ \
    X(cd_free_address_ranges, (void* in_pRanges), Unused) /* ours */                                         \
    X(cd_get_file_globals, (uint64_t in_nUnit, VariableHandleList* in_pList), Required)                        \
    X(cd_get_static_variables_from_function, (void* in_pHandle, uint64_t in_nFunction, VariableHandleList* in_pList), Unused) /* ours */

// Turns an entry into a pointer type: X(cd_open, (void** in_pHandle), Required) becomes typedef
// int(*cd_open_fn)(void** in_pHandle). The arguments keep their own parentheses in the list, so
// their commas do not split the macro argument.
#define MORVANTH_CORE_FUNCTION_TYPE(name, args, flag) typedef int(*name##_fn) args;
// Gives the fallback the very type of the entry it may fill; the arguments written in its ALT line
// are not used. The entry's type has to exist already, so an ALT line must come after its X line.
#define MORVANTH_CORE_ALT_TYPE(name, args, entry) typedef entry##_fn name##_fn;
// Expanded ahead of the class, because both the members and the parameter of addressSpace use
// these types. No semicolon follows, since each generated typedef brings its own.
MORVANTH_CORE_DEBUG_FUNCTIONS(MORVANTH_CORE_FUNCTION_TYPE, MORVANTH_CORE_ALT_TYPE)

#define MORVANTH_CORE_TABLE_ENTRY(name, args, flag) name##_fn name;
#define MORVANTH_CORE_NO_ENTRY(name, args, entry)

// The bound functions of one loaded core-debug library, after the table's two helpers; a missing
// optional function is null.
class CORE_DEBUG
{
public:
    // The descriptor of the core's program (data) address space: an element of the library's own
    // list of cd_address_spaces_list_get; the list is not freed.
    virtual int cd_get_program_address_space(void* in_pHandle, const void** in_pDescriptor);
    // If the library reports the same index for program and data, both methods answer the same
    // pointer. Neither method is in the function list, so no export of these names is looked up.
    virtual int cd_get_data_address_space(void* in_pHandle, const void** in_pDescriptor);

    // Members follow the order of the list, and an ALT name adds none. Required entries can be
    // called once binding has succeeded; Optional ones need a test for null first, and an Unused
    // one must get another flag before new code relies on it.
    MORVANTH_CORE_DEBUG_FUNCTIONS(MORVANTH_CORE_TABLE_ENTRY, MORVANTH_CORE_NO_ENTRY)

protected:
    // Defaulted here and not written out, so that CORE_DEBUG() in a derived constructor sets all
    // pointers to null first. An empty body of its own would leave them with indeterminate values.
    CORE_DEBUG() = default;
    // Protected and not virtual: code that holds only a CORE_DEBUG pointer cannot delete the
    // object, which would skip the derived destructor.
    ~CORE_DEBUG() = default;
    // A copy takes over the bare function pointers and nothing that keeps the library loaded, so
    // copying is left to derived classes.
    CORE_DEBUG(const CORE_DEBUG&) = default;
    CORE_DEBUG& operator=(const CORE_DEBUG&) = default;

private:
    // Shared part of the two public helpers. The program and data index functions have the same
    // signature, so the one pointer type accepts either entry.
    int addressSpace(void* in_pHandle, cd_get_program_address_space_index_fn in_pIndex,
                     const void** in_pDescriptor) const;
};

// One pointer for the virtual methods plus one per X line, which makes 153 * 8 = 1224 bytes on a
// 64-bit build. Adding or removing an X line means changing 152; an ALT line does not count.
static_assert(sizeof(CORE_DEBUG) == sizeof(void*) + 152 * sizeof(void*), "CORE_DEBUG has 152 entries");

} // namespace Device
} // namespace Morvanth
