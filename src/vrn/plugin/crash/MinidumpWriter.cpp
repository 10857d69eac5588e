/*
 * Builds a dump in one pass over the file and then goes back to fill in its start. write() takes a
 * snapshot of the process mappings, reserves room for the header and directory, appends the stream
 * data and lets addStream() note type, offset and size in m_aDirectory. Data that a stream refers
 * to, such as the context, stack and names, is appended first so that its offset is known. The
 * working buffers are members that the next call overwrites, so two calls on one object must not
 * overlap.
 */
#include "vrn/plugin/crash/MinidumpWriter.h"

#include <cpuid.h>
#include <ctime>
#include <initializer_list>
#include <sys/utsname.h>
#include <unistd.h>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

using namespace Minidump;

namespace {

// The System V ABI lets a function use 128 bytes below the stack pointer without moving it, so
// live data can sit there.
constexpr uintptr_t c_nRedZone = 128;
constexpr uintptr_t c_nMaxStack = 512 * 1024;
constexpr uintptr_t c_nCodeAround = 256;
// A stack pointer this far below the lowest stack page (an overflow) still finds that stack.
constexpr uintptr_t c_nStackGap = 64 * 1024;
constexpr unsigned long c_nSigcontextSs = 0x2;

// Appends after the in_nUsed characters already present and returns the new length, so calls can
// be chained. Text that does not fit is cut, and one place is kept for the terminating zero;
// in_nUsed must be below in_nCapacity.
size_t copyText(char* out_pTarget, size_t in_nCapacity, size_t in_nUsed, const char* in_pText)
{
    while (*in_pText && in_nUsed + 1 < in_nCapacity)
        out_pTarget[in_nUsed++] = *in_pText++;
    out_pTarget[in_nUsed] = '\0';
    return in_nUsed;
}

// Moves past the number and one dot, so repeated calls walk through a release: "5.15.0-91" gives
// 5, 15 and 0. Without a digit the result is 0.
uint32_t parseNumber(const char*& io_pText)
{
    uint32_t nValue = 0;
    while (*io_pText >= '0' && *io_pText <= '9')
        nValue = nValue * 10 + uint32_t(*io_pText++ - '0');
    if (*io_pText == '.')
        ++io_pText;
    return nValue;
}

// Decodes one UTF-8 sequence; malformed input gives U+FFFD and moves one byte on.
uint32_t decodeUtf8(const unsigned char*& io_pText)
{
    const unsigned char c = *io_pText++;
    int nMore;
    uint32_t nCode;
    if (c < 0x80)
        return c;
    if ((c & 0xe0) == 0xc0) {
        nMore = 1;
        nCode = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        nMore = 2;
        nCode = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        nMore = 3;
        nCode = c & 0x07;
    } else {
        return 0xfffd;
    }
    // Working on a copy leaves io_pText just one byte on when a continuation byte is wrong. The
    // terminating zero is no continuation byte, so a cut-off sequence stops there.
    const unsigned char* p = io_pText;
    for (int i = 0; i < nMore; ++i, ++p) {
        if ((*p & 0xc0) != 0x80)
            return 0xfffd;
        // Each continuation byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
        nCode = (nCode << 6) | (*p & 0x3f);
    }
    io_pText = p;
    return nCode > 0x10ffff ? 0xfffd : nCode;
}

} // namespace

MinidumpWriter::MinidumpWriter()
{
    m_cSystemInfo.m_nProcessorArchitecture = c_nArchitectureAmd64;
    m_cSystemInfo.m_nPlatformId = c_nPlatformLinux;
    const long nProcessors = sysconf(_SC_NPROCESSORS_CONF);
    m_cSystemInfo.m_nNumberOfProcessors = uint8_t(nProcessors > 255 ? 255 : nProcessors < 1 ? 1 : nProcessors);

    unsigned int nEax = 0, nEbx = 0, nEcx = 0, nEdx = 0;
    if (__get_cpuid(0, &nEax, &nEbx, &nEcx, &nEdx)) {
        // Leaf 0 returns the vendor text in the order EBX, EDX, ECX.
        m_cSystemInfo.m_aVendorId[0] = nEbx;
        m_cSystemInfo.m_aVendorId[1] = nEdx;
        m_cSystemInfo.m_aVendorId[2] = nEcx;
    }
    if (__get_cpuid(1, &nEax, &nEbx, &nEcx, &nEdx)) {
        uint32_t nFamily = (nEax >> 8) & 0xf;
        uint32_t nModel = (nEax >> 4) & 0xf;
        // The extended family counts only when the base family is 15, and the extended model
        // supplies the upper four model bits. For EAX 0x000906ea this gives family 6, model 0x9e
        // and stepping 0xa, so the revision is 0x9e0a.
        if (nFamily == 0xf)
            nFamily += (nEax >> 20) & 0xff;
        if (nFamily >= 0x6)
            nModel += ((nEax >> 16) & 0xf) << 4;
        m_cSystemInfo.m_nProcessorLevel = uint16_t(nFamily);
        m_cSystemInfo.m_nProcessorRevision = uint16_t((nModel << 8) | (nEax & 0xf));
        m_cSystemInfo.m_nVersionInformation = nEax;
        m_cSystemInfo.m_nFeatureInformation = nEdx;
    }
    if (__get_cpuid(0x80000001, &nEax, &nEbx, &nEcx, &nEdx))
        m_cSystemInfo.m_nAmdExtendedCpuFeatures = nEcx;

    struct utsname cName;
    if (uname(&cName) == 0) {
        const char* pRelease = cName.release;
        m_cSystemInfo.m_nMajorVersion = parseNumber(pRelease);
        m_cSystemInfo.m_nMinorVersion = parseNumber(pRelease);
        m_cSystemInfo.m_nBuildNumber = parseNumber(pRelease);
        size_t nUsed = 0;
        const char* const aParts[] = {cName.sysname, " ", cName.release, " ", cName.version, " ", cName.machine};
        for (const char* pPart : aParts)
            nUsed = copyText(m_aOsText, sizeof(m_aOsText), nUsed, pPart);
    }
}

// Output errors along the way are kept by m_cFile and show in the result. in_nFd stays open for
// the caller, and in_cCrash.m_pContext must not be null. If the mappings cannot be read, the
// stack, code and module list come out empty and the other streams are still written.
bool MinidumpWriter::write(int in_nFd, const Crash& in_cCrash)
{
    m_cFile.start(in_nFd);
    m_nStreamCount = 0;
    m_cMaps.read();

    // The header lands at 0 and the directory at 32, with room for 16 entries of 12 bytes, so
    // stream data begins at 224.
    const uint32_t nHeaderRva = m_cFile.reserve(sizeof(Header));
    const uint32_t nDirectoryRva = m_cFile.reserve(sizeof(m_aDirectory));

    writeSystemInfo();
    fillContext(*in_cCrash.m_pContext);
    m_cFile.align(16);
    const Location cContext = {sizeof(m_cContext), m_cFile.append(&m_cContext, sizeof(m_cContext))};
    // Both ranges start from registers in m_cContext, so fillContext() has to run first.
    const MemoryDescriptor cStack = appendStack(m_cContext.m_aIntegers[4]);
    const MemoryDescriptor cCode = appendCode(m_cContext.m_nRip);
    writeThreadList(in_cCrash, cContext, cStack);
    writeMemoryList(cStack, cCode);
    writeException(in_cCrash, cContext);
    writeModuleList();
    writeMiscInfo();
    writeFile(LinuxProcStatusStream, "/proc/self/status");
    writeFile(LinuxCmdLineStream, "/proc/self/cmdline");
    writeFile(LinuxAuxvStream, "/proc/self/auxv");
    writeFile(LinuxMapsStream, "/proc/self/maps");

    Header cHeader = {};
    cHeader.m_nSignature = c_nSignature;
    cHeader.m_nVersion = c_nVersion;
    cHeader.m_nStreamCount = uint32_t(m_nStreamCount);
    cHeader.m_nStreamDirectoryRva = nDirectoryRva;
    struct timespec cNow;
    if (clock_gettime(CLOCK_REALTIME, &cNow) == 0)
        cHeader.m_nTimeDateStamp = uint32_t(cNow.tv_sec);
    m_cFile.writeAt(nHeaderRva, &cHeader, sizeof(cHeader));
    m_cFile.writeAt(nDirectoryRva, m_aDirectory, sizeof(Directory) * m_nStreamCount);
    return m_cFile.flush();
}

// Entries beyond c_nMaxStreams are dropped; write() adds ten at most.
void MinidumpWriter::addStream(uint32_t in_nType, uint32_t in_nRva, uint32_t in_nSize)
{
    if (m_nStreamCount < c_nMaxStreams)
        m_aDirectory[m_nStreamCount++] = {in_nType, {in_nSize, in_nRva}};
}

// A length-prefixed UTF-16LE string with a terminating zero.
uint32_t MinidumpWriter::appendString(const char* in_pUtf8)
{
    const size_t nCapacity = sizeof(m_aUtf16) / sizeof(m_aUtf16[0]);
    size_t nUnits = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in_pUtf8);
    // Room for two units is required each time, because one code point can need a surrogate pair.
    // Longer text is cut.
    while (*p && nUnits + 2 <= nCapacity) {
        const uint32_t nCode = decodeUtf8(p);
        if (nCode >= 0x10000) {
            // U+1F600 becomes 0xd83d 0xde00: the remainder 0xf600 splits into the upper part 0x3d
            // and the lower ten bits 0x200.
            m_aUtf16[nUnits++] = uint16_t(0xd800 + ((nCode - 0x10000) >> 10));
            m_aUtf16[nUnits++] = uint16_t(0xdc00 + ((nCode - 0x10000) & 0x3ff));
        } else {
            m_aUtf16[nUnits++] = uint16_t(nCode);
        }
    }
    m_cFile.align(4);
    const uint32_t nBytes = uint32_t(nUnits * 2);
    const uint32_t nRva = m_cFile.append(&nBytes, sizeof(nBytes));
    m_cFile.append(m_aUtf16, nBytes);
    const uint16_t nZero = 0;
    m_cFile.append(&nZero, sizeof(nZero));
    return nRva;
}

void MinidumpWriter::fillContext(const ucontext_t& in_cContext)
{
    const greg_t* pRegisters = in_cContext.uc_mcontext.gregs;
    m_cContext = ContextAmd64{};
    m_cContext.m_nContextFlags = c_nContextControl | c_nContextInteger | c_nContextFloatingPoint;
    // Four 16-bit selectors share one slot, from the low end cs, gs, fs, ss: 0x002b000000000033
    // gives cs 0x33 and ss 0x2b.
    const uint64_t nSegments = uint64_t(pRegisters[REG_CSGSFS]);
    m_cContext.m_nCs = uint16_t(nSegments);
    m_cContext.m_nGs = uint16_t(nSegments >> 16);
    m_cContext.m_nFs = uint16_t(nSegments >> 32);
    // The top 16 bits hold ss only if the kernel sets this flag; otherwise m_nSs stays zero.
    if (in_cContext.uc_flags & c_nSigcontextSs)
        m_cContext.m_nSs = uint16_t(nSegments >> 48);
    m_cContext.m_nEFlags = uint32_t(pRegisters[REG_EFL]);
    // The order in the dump differs from that of gregs, hence the lookup. write() relies on rsp
    // landing at index 4.
    const int aOrder[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                            REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i)
        m_cContext.m_aIntegers[i] = uint64_t(pRegisters[aOrder[i]]);
    m_cContext.m_nRip = uint64_t(pRegisters[REG_RIP]);
    const unsigned char* pFloat = reinterpret_cast<const unsigned char*>(in_cContext.uc_mcontext.fpregs);
    if (pFloat) {
        for (size_t i = 0; i < sizeof(m_cContext.m_aFloatSave); ++i)
            m_cContext.m_aFloatSave[i] = pFloat[i];
        m_cContext.m_nMxCsr = in_cContext.uc_mcontext.fpregs->mxcsr;
    }
}

// An empty or reversed range gives an all-zero descriptor, which writeMemoryList() later leaves
// out.
MemoryDescriptor MinidumpWriter::appendMemory(uintptr_t in_nStart, uintptr_t in_nEnd)
{
    if (in_nEnd <= in_nStart)
        return MemoryDescriptor{};
    m_cFile.align(16);
    const uint32_t nRva = m_cFile.appendMemory(in_nStart, in_nEnd - in_nStart);
    return {in_nStart, {uint32_t(in_nEnd - in_nStart), nRva}};
}

// From just below the stack pointer (its red zone) up to the top of its mapping, at most c_nMaxStack.
MemoryDescriptor MinidumpWriter::appendStack(uintptr_t in_nStackPointer)
{
    const ProcessMaps::Mapping* pMapping = m_cMaps.mappingAt(in_nStackPointer);
    uintptr_t nStart = in_nStackPointer > c_nRedZone ? in_nStackPointer - c_nRedZone : 0;
    // After an overflow the pointer can lie in no mapping. The next one above is taken if it
    // starts within 64 KiB, so a pointer 0x100 below a stack still finds it.
    if (!pMapping) {
        pMapping = m_cMaps.mappingAbove(in_nStackPointer);
        if (!pMapping || pMapping->m_nStart - in_nStackPointer > c_nStackGap)
            return MemoryDescriptor{};
    }
    if (!pMapping->m_bReadable)
        return MemoryDescriptor{};
    if (nStart < pMapping->m_nStart)
        nStart = pMapping->m_nStart;
    uintptr_t nEnd = pMapping->m_nEnd;
    // Cutting at the upper end keeps the innermost frames, which lie nearest the stack pointer.
    if (nEnd - nStart > c_nMaxStack)
        nEnd = nStart + c_nMaxStack;
    return appendMemory(nStart, nEnd);
}

MemoryDescriptor MinidumpWriter::appendCode(uintptr_t in_nInstruction)
{
    const ProcessMaps::Mapping* pMapping = m_cMaps.mappingAt(in_nInstruction);
    if (!pMapping || !pMapping->m_bReadable)
        return MemoryDescriptor{};
    // Centres 256 bytes on the instruction and shifts or cuts them at the edges of the mapping:
    // for an instruction 0x40 bytes into it, the range begins at the mapping's start and still
    // runs 256 bytes if the mapping is that long.
    uintptr_t nStart = in_nInstruction - pMapping->m_nStart > c_nCodeAround / 2 ? in_nInstruction - c_nCodeAround / 2
                                                                                : pMapping->m_nStart;
    uintptr_t nEnd = pMapping->m_nEnd - nStart > c_nCodeAround ? nStart + c_nCodeAround : pMapping->m_nEnd;
    return appendMemory(nStart, nEnd);
}

void MinidumpWriter::writeSystemInfo()
{
    m_cSystemInfo.m_nCsdVersionRva = appendString(m_aOsText);
    m_cFile.align(8);
    addStream(SystemInfoStream, m_cFile.append(&m_cSystemInfo, sizeof(m_cSystemInfo)), sizeof(m_cSystemInfo));
}

// The list holds just the crashed thread, and its entry points to the context and stack already in
// the file.
void MinidumpWriter::writeThreadList(const Crash& in_cCrash, const Location& in_cContext,
                                     const MemoryDescriptor& in_cStack)
{
    Thread cThread = {};
    cThread.m_nThreadId = uint32_t(in_cCrash.m_nThreadId);
    cThread.m_cStack = in_cStack;
    cThread.m_cContext = in_cContext;
    const uint32_t nCount = 1;
    m_cFile.align(8);
    const uint32_t nRva = m_cFile.append(&nCount, sizeof(nCount));
    m_cFile.append(&cThread, sizeof(cThread));
    addStream(ThreadListStream, nRva, sizeof(nCount) + sizeof(cThread));
}

void MinidumpWriter::writeMemoryList(const MemoryDescriptor& in_cStack, const MemoryDescriptor& in_cCode)
{
    MemoryDescriptor aRanges[2];
    uint32_t nCount = 0;
    for (const MemoryDescriptor& cRange : {in_cStack, in_cCode}) {
        if (cRange.m_cMemory.m_nDataSize > 0)
            aRanges[nCount++] = cRange;
    }
    m_cFile.align(8);
    const uint32_t nRva = m_cFile.append(&nCount, sizeof(nCount));
    m_cFile.append(aRanges, nCount * sizeof(MemoryDescriptor));
    addStream(MemoryListStream, nRva, uint32_t(sizeof(nCount) + nCount * sizeof(MemoryDescriptor)));
}

void MinidumpWriter::writeException(const Crash& in_cCrash, const Location& in_cContext)
{
    Exception cException = {};
    cException.m_nThreadId = uint32_t(in_cCrash.m_nThreadId);
    cException.m_cRecord.m_nExceptionCode = uint32_t(in_cCrash.m_nSignal);
    cException.m_cRecord.m_nExceptionFlags = uint32_t(in_cCrash.m_nCode);
    cException.m_cRecord.m_nExceptionAddress = in_cCrash.m_nAddress;
    cException.m_cThreadContext = in_cContext;
    m_cFile.align(8);
    addStream(ExceptionStream, m_cFile.append(&cException, sizeof(cException)), sizeof(cException));
}

void MinidumpWriter::writeModuleList()
{
    const size_t nCount = m_cMaps.moduleCount();
    for (size_t i = 0; i < nCount; ++i) {
        const ProcessMaps::Module& cModule = m_cMaps.module(i);
        // Names and build ids go out in a first pass, since the entries below need their offsets
        // and must follow the count without gaps.
        m_aNameRvas[i] = appendString(m_cMaps.path(cModule));
        m_aCvRecords[i] = Location{};
        if (cModule.m_nBuildIdSize > 0) {
            m_cFile.align(4);
            m_aCvRecords[i].m_nRva = m_cFile.append(&c_nCvSignatureElf, sizeof(c_nCvSignatureElf));
            m_cFile.append(cModule.m_aBuildId, cModule.m_nBuildIdSize);
            // The record size includes the signature: a 20-byte build id gives 24.
            m_aCvRecords[i].m_nDataSize = uint32_t(sizeof(c_nCvSignatureElf) + cModule.m_nBuildIdSize);
        }
    }
    m_cFile.align(8);
    const uint32_t nModules = uint32_t(nCount);
    const uint32_t nRva = m_cFile.append(&nModules, sizeof(nModules));
    for (size_t i = 0; i < nCount; ++i) {
        const ProcessMaps::Module& cModule = m_cMaps.module(i);
        Module cEntry = {};
        cEntry.m_nBaseOfImage = cModule.m_nBase;
        const uintptr_t nSize = cModule.m_nEnd - cModule.m_nBase;
        // The field is 32-bit; a larger span is capped rather than wrapped.
        cEntry.m_nSizeOfImage = nSize > 0xffffffffu ? 0xffffffffu : uint32_t(nSize);
        cEntry.m_nModuleNameRva = m_aNameRvas[i];
        cEntry.m_cCvRecord = m_aCvRecords[i];
        m_cFile.append(&cEntry, sizeof(cEntry));
    }
    addStream(ModuleListStream, nRva, uint32_t(sizeof(nModules) + nCount * sizeof(Module)));
}

void MinidumpWriter::writeMiscInfo()
{
    MiscInfo cInfo = {};
    cInfo.m_nSizeOfInfo = sizeof(cInfo);
    cInfo.m_nFlags1 = c_nMiscProcessId;
    cInfo.m_nProcessId = uint32_t(getpid());
    m_cFile.align(8);
    addStream(MiscInfoStream, m_cFile.append(&cInfo, sizeof(cInfo)), sizeof(cInfo));
}

void MinidumpWriter::writeFile(uint32_t in_nType, const char* in_pPath)
{
    m_cFile.align(8);
    uint32_t nSize = 0;
    const uint32_t nRva = m_cFile.appendFile(in_pPath, nSize);
    // A file that cannot be opened or is empty gets no directory entry.
    if (nSize > 0)
        addStream(in_nType, nRva, nSize);
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
