#pragma once

#include <cstddef>
#include <cstdint>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// The process's memory mappings and loaded ELF modules, read from /proc/self/maps into fixed tables.
// Async-signal-safe: raw open/read only, no allocation. Tables that overflow keep their first entries.
class ProcessMaps
{
public:
    struct Mapping
    {
        uintptr_t m_nStart;
        uintptr_t m_nEnd;
        bool m_bReadable;
        bool m_bExecutable;
    };

    struct Module
    {
        uintptr_t m_nBase;
        uintptr_t m_nEnd;
        uint32_t m_nPathOffset;
        uint32_t m_nPathLength;
        bool m_bExecutable;
        unsigned char m_aBuildId[64];
        uint32_t m_nBuildIdSize;
    };

    static constexpr size_t c_nMaxModules = 1024;

    ProcessMaps() = default;
    ProcessMaps(const ProcessMaps&) = delete;
    ProcessMaps& operator=(const ProcessMaps&) = delete;

    bool read();

    size_t moduleCount() const;
    const Module& module(size_t in_nIndex) const;
    const char* path(const Module& in_cModule) const;
    // Whether [in_nAddress, in_nAddress + in_nSize) lies in readable mappings.
    bool isReadable(uintptr_t in_nAddress, size_t in_nSize) const;
    // The mapping that holds in_nAddress, or null.
    const Mapping* mappingAt(uintptr_t in_nAddress) const;
    // The first mapping that starts above in_nAddress, or null.
    const Mapping* mappingAbove(uintptr_t in_nAddress) const;

private:
    void parseLine(const char* in_pLine, size_t in_nLength);
    void addModuleMapping(const Mapping& in_cMapping, uintptr_t in_nOffset, const char* in_pPath, size_t in_nLength);
    bool samePath(const Module& in_cModule, const char* in_pPath, size_t in_nLength) const;
    bool readElf(Module& io_cModule) const;
    bool readNotes(Module& io_cModule, uintptr_t in_nAddress, size_t in_nSize, size_t in_nAlignment) const;

    static constexpr size_t c_nMaxMappings = 8192;
    static constexpr size_t c_nPathPoolSize = 256 * 1024;
    static constexpr size_t c_nMaxLine = 4096 + 256;

    Mapping m_aMappings[c_nMaxMappings];
    size_t m_nMappingCount = 0;
    Module m_aModules[c_nMaxModules];
    size_t m_nModuleCount = 0;
    long m_nCurrentModule = -1;
    char m_aPathPool[c_nPathPoolSize];
    size_t m_nPathPoolUsed = 0;
    char m_aLine[c_nMaxLine];
};

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
