/*
 * Describes the byte layout of a dump: a Header points to an array of Directory entries, and each
 * entry gives the type, size and file offset of one stream. Structures refer to other data through
 * 32-bit file offsets, often paired with a size in a Location, and not through pointers. Since
 * they are written to the file as raw memory, field order, widths and packing are the format
 * itself; the asserts at the end stop the build when a size they check changes.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// On-disk structures of the minidump format (little-endian, 4-byte packing), as far as the dump writer uses
// them. Linux streams use the numbers of the widely used Linux extension.
namespace Morvanth {
namespace Vrn {
namespace Plugin {
namespace Minidump {

constexpr uint32_t c_nSignature = 0x504d444d; // "MDMP"
constexpr uint32_t c_nVersion = 0xa793;

enum StreamType : uint32_t {
    ThreadListStream = 3,
    ModuleListStream = 4,
    MemoryListStream = 5,
    ExceptionStream = 6,
    SystemInfoStream = 7,
    MiscInfoStream = 15,
    LinuxCpuInfoStream = 0x47670003,
    LinuxProcStatusStream = 0x47670004,
    LinuxCmdLineStream = 0x47670006,
    LinuxAuxvStream = 0x47670008,
    LinuxMapsStream = 0x47670009,
};

constexpr uint16_t c_nArchitectureAmd64 = 9;
constexpr uint32_t c_nPlatformLinux = 0x8201;
constexpr uint32_t c_nContextAmd64 = 0x00100000;
// The part flags carry the architecture bit too, so they can be joined with or: control, integer
// and floating point give 0x0010000b.
constexpr uint32_t c_nContextControl = c_nContextAmd64 | 0x1;
constexpr uint32_t c_nContextInteger = c_nContextAmd64 | 0x2;
constexpr uint32_t c_nContextSegments = c_nContextAmd64 | 0x4;
constexpr uint32_t c_nContextFloatingPoint = c_nContextAmd64 | 0x8;
constexpr uint32_t c_nCvSignatureElf = 0x4c457042; // "BpEL": followed by the ELF build id
// Marks m_nProcessId as valid; the time fields need a flag of their own to count.
constexpr uint32_t c_nMiscProcessId = 0x1;

#pragma pack(push, 4)

// m_nRva counts from the start of the file. The writer uses an all-zero Location for data that is
// absent.
struct Location
{
    uint32_t m_nDataSize;
    uint32_t m_nRva;
};

struct MemoryDescriptor
{
    uint64_t m_nStart;
    Location m_cMemory;
};

struct Header
{
    uint32_t m_nSignature;
    uint32_t m_nVersion;
    uint32_t m_nStreamCount;
    uint32_t m_nStreamDirectoryRva;
    uint32_t m_nCheckSum;
    uint32_t m_nTimeDateStamp;
    uint64_t m_nFlags;
};

struct Directory
{
    uint32_t m_nStreamType;
    Location m_cLocation;
};

struct SystemInfo
{
    uint16_t m_nProcessorArchitecture;
    uint16_t m_nProcessorLevel;
    uint16_t m_nProcessorRevision;
    uint8_t m_nNumberOfProcessors;
    uint8_t m_nProductType;
    uint32_t m_nMajorVersion;
    uint32_t m_nMinorVersion;
    uint32_t m_nBuildNumber;
    uint32_t m_nPlatformId;
    uint32_t m_nCsdVersionRva;
    uint16_t m_nSuiteMask;
    uint16_t m_nReserved;
    uint32_t m_aVendorId[3];
    uint32_t m_nVersionInformation;
    uint32_t m_nFeatureInformation;
    uint32_t m_nAmdExtendedCpuFeatures;
};

// The offsets build on one another: the integer registers start at 120 and take 128 bytes, which
// puts m_nRip at 248 and m_aFloatSave at 256. That is a multiple of 16, so the FXSAVE area is
// aligned whenever the record itself is aligned to 16.
struct ContextAmd64
{
    uint64_t m_aHome[6];
    uint32_t m_nContextFlags;
    uint32_t m_nMxCsr;
    uint16_t m_nCs, m_nDs, m_nEs, m_nFs, m_nGs, m_nSs;
    uint32_t m_nEFlags;
    uint64_t m_aDebugRegisters[6];
    // rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8 ... r15
    uint64_t m_aIntegers[16];
    uint64_t m_nRip;
    uint8_t m_aFloatSave[512]; // FXSAVE layout
    uint8_t m_aVectorRegisters[26 * 16];
    uint64_t m_nVectorControl;
    uint64_t m_aDebugControl[5];
};

struct Thread
{
    uint32_t m_nThreadId;
    uint32_t m_nSuspendCount;
    uint32_t m_nPriorityClass;
    uint32_t m_nPriority;
    uint64_t m_nTeb;
    MemoryDescriptor m_cStack;
    Location m_cContext;
};

// Packing matters here: the fields add up to 108 bytes, while natural 8-byte alignment would pad
// an entry to 112 and shift the entries after it in the list.
struct Module
{
    uint64_t m_nBaseOfImage;
    uint32_t m_nSizeOfImage;
    uint32_t m_nCheckSum;
    uint32_t m_nTimeDateStamp;
    uint32_t m_nModuleNameRva;
    uint32_t m_aVersionInfo[13];
    Location m_cCvRecord;
    Location m_cMiscRecord;
    uint64_t m_aReserved[2];
};

struct ExceptionRecord
{
    uint32_t m_nExceptionCode;
    uint32_t m_nExceptionFlags;
    uint64_t m_nExceptionRecord;
    uint64_t m_nExceptionAddress;
    uint32_t m_nNumberParameters;
    uint32_t m_nUnused;
    uint64_t m_aExceptionInformation[15];
};

struct Exception
{
    uint32_t m_nThreadId;
    // Explicit padding that puts m_cRecord at offset 8 whatever the packing.
    uint32_t m_nAlignment;
    ExceptionRecord m_cRecord;
    Location m_cThreadContext;
};

struct MiscInfo
{
    uint32_t m_nSizeOfInfo;
    uint32_t m_nFlags1;
    uint32_t m_nProcessId;
    uint32_t m_nProcessCreateTime;
    uint32_t m_nProcessUserTime;
    uint32_t m_nProcessKernelTime;
};

#pragma pack(pop)

static_assert(sizeof(Header) == 32, "minidump header");
static_assert(sizeof(Directory) == 12, "minidump directory");
static_assert(sizeof(SystemInfo) == 56, "minidump system information");
static_assert(offsetof(ContextAmd64, m_nRip) == 248, "amd64 context");
static_assert(sizeof(ContextAmd64) == 1232, "amd64 context");
static_assert(sizeof(Thread) == 48, "minidump thread");
static_assert(sizeof(Module) == 108, "minidump module");
static_assert(sizeof(Exception) == 168, "minidump exception");
static_assert(sizeof(MiscInfo) == 24, "minidump misc information");

} // namespace Minidump
} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
