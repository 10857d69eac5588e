#pragma once

#include "vrn/plugin/crash/DumpFile.h"
#include "vrn/plugin/crash/MinidumpFormat.h"
#include "vrn/plugin/crash/ProcessMaps.h"

#include <sys/types.h>
#include <ucontext.h>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// Writes a minidump of a crashed thread: system information, the exception with the thread's registers,
// the thread with its stack, the memory around the instruction pointer, the ELF modules with their build ids,
// the process id and the Linux streams of /proc/self (status, cmdline, auxv, maps).
// Built once in advance; write() is async-signal-safe and uses only the object's own buffers.
class MinidumpWriter
{
public:
    struct Crash
    {
        int m_nSignal;
        int m_nCode;
        uintptr_t m_nAddress;
        pid_t m_nThreadId;
        const ucontext_t* m_pContext;
    };

    // Gathers what does not change: kernel version, processor.
    MinidumpWriter();
    MinidumpWriter(const MinidumpWriter&) = delete;
    MinidumpWriter& operator=(const MinidumpWriter&) = delete;

    bool write(int in_nFd, const Crash& in_cCrash);

private:
    void addStream(uint32_t in_nType, uint32_t in_nRva, uint32_t in_nSize);
    uint32_t appendString(const char* in_pUtf8);
    void fillContext(const ucontext_t& in_cContext);
    Minidump::MemoryDescriptor appendMemory(uintptr_t in_nStart, uintptr_t in_nEnd);
    Minidump::MemoryDescriptor appendStack(uintptr_t in_nStackPointer);
    Minidump::MemoryDescriptor appendCode(uintptr_t in_nInstruction);
    void writeSystemInfo();
    void writeThreadList(const Crash& in_cCrash, const Minidump::Location& in_cContext,
                         const Minidump::MemoryDescriptor& in_cStack);
    void writeMemoryList(const Minidump::MemoryDescriptor& in_cStack, const Minidump::MemoryDescriptor& in_cCode);
    void writeException(const Crash& in_cCrash, const Minidump::Location& in_cContext);
    void writeModuleList();
    void writeMiscInfo();
    void writeFile(uint32_t in_nType, const char* in_pPath);

    static constexpr size_t c_nMaxStreams = 16;

    Minidump::SystemInfo m_cSystemInfo{};
    char m_aOsText[1024]{};
    DumpFile m_cFile;
    ProcessMaps m_cMaps;
    Minidump::Directory m_aDirectory[c_nMaxStreams]{};
    size_t m_nStreamCount = 0;
    Minidump::ContextAmd64 m_cContext{};
    uint16_t m_aUtf16[4096]{};
    uint32_t m_aNameRvas[ProcessMaps::c_nMaxModules]{};
    Minidump::Location m_aCvRecords[ProcessMaps::c_nMaxModules]{};
};

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
