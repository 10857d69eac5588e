/*
 * Reads /proc/self/maps into a table of address ranges and derives the loaded ELF modules from it.
 * parseLine() stores the mappings and hands file-backed ones to addModuleMapping(), which joins
 * successive mappings of one path. Once the table is complete, read() drops candidates that are
 * not executable or lack an ELF header, and takes build ids from the modules' memory. The lookups
 * answer from this snapshot, so read() must run first and later changes to the mappings go unseen.
 * The tables have fixed limits, and what exceeds them is left out.
 */
#include "vrn/plugin/crash/ProcessMaps.h"

#include <cerrno>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

namespace {

bool parseHex(const char*& io_pText, const char* in_pEnd, uintptr_t& out_nValue)
{
    out_nValue = 0;
    const char* pStart = io_pText;
    for (; io_pText < in_pEnd; ++io_pText) {
        const char c = *io_pText;
        int nDigit;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        else
            break;
        out_nValue = out_nValue * 16 + uintptr_t(nDigit);
    }
    return io_pText > pStart;
}

bool expect(const char*& io_pText, const char* in_pEnd, char in_c)
{
    if (io_pText >= in_pEnd || *io_pText != in_c)
        return false;
    ++io_pText;
    return true;
}

// Also skips the run of blanks after the field, which pads the path column.
void skipField(const char*& io_pText, const char* in_pEnd)
{
    while (io_pText < in_pEnd && *io_pText != ' ')
        ++io_pText;
    while (io_pText < in_pEnd && *io_pText == ' ')
        ++io_pText;
}

// Rounds up to a multiple: 13 with alignment 4 gives (13 + 3) / 4 * 4 = 16.
size_t alignUp(size_t in_nValue, size_t in_nAlignment)
{
    return (in_nValue + in_nAlignment - 1) / in_nAlignment * in_nAlignment;
}

} // namespace

bool ProcessMaps::read()
{
    m_nMappingCount = 0;
    m_nModuleCount = 0;
    m_nCurrentModule = -1;
    m_nPathPoolUsed = 0;

    const int nFd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
        return false;
    char aChunk[4096];
    // Lines can straddle two reads, so they are collected in m_aLine. One longer than c_nMaxLine
    // is dropped whole, because a cut path could name another file.
    size_t nLine = 0;
    bool bOverlong = false;
    for (;;) {
        const ssize_t nRead = ::read(nFd, aChunk, sizeof(aChunk));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            break;
        for (ssize_t i = 0; i < nRead; ++i) {
            if (aChunk[i] == '\n') {
                if (!bOverlong)
                    parseLine(m_aLine, nLine);
                nLine = 0;
                bOverlong = false;
            } else if (nLine < c_nMaxLine) {
                m_aLine[nLine++] = aChunk[i];
            } else {
                bOverlong = true;
            }
        }
    }
    ::close(nFd);

    // This waits until the lines are parsed, because readElf() checks addresses against the
    // mapping table. Kept modules move down over dropped ones, while their paths stay where they
    // are in the pool.
    size_t nKept = 0;
    for (size_t i = 0; i < m_nModuleCount; ++i) {
        Module& cModule = m_aModules[i];
        if (cModule.m_bExecutable && readElf(cModule))
            m_aModules[nKept++] = cModule;
    }
    m_nModuleCount = nKept;
    return true;
}

// "start-end perms offset dev inode path"
void ProcessMaps::parseLine(const char* in_pLine, size_t in_nLength)
{
    const char* p = in_pLine;
    const char* pEnd = in_pLine + in_nLength;
    Mapping cMapping;
    uintptr_t nOffset;
    if (!parseHex(p, pEnd, cMapping.m_nStart) || !expect(p, pEnd, '-') || !parseHex(p, pEnd, cMapping.m_nEnd)
        || !expect(p, pEnd, ' ') || pEnd - p < 5)
        return;
    cMapping.m_bReadable = p[0] == 'r';
    cMapping.m_bExecutable = p[2] == 'x';
    p += 4;
    if (!expect(p, pEnd, ' ') || !parseHex(p, pEnd, nOffset) || !expect(p, pEnd, ' '))
        return;
    skipField(p, pEnd); // device
    skipField(p, pEnd); // inode
    if (m_nMappingCount == c_nMaxMappings)
        return;
    m_aMappings[m_nMappingCount++] = cMapping;
    if (p < pEnd && *p == '/')
        addModuleMapping(cMapping, nOffset, p, size_t(pEnd - p));
}

bool ProcessMaps::samePath(const Module& in_cModule, const char* in_pPath, size_t in_nLength) const
{
    if (in_cModule.m_nPathLength != in_nLength)
        return false;
    const char* pOwn = m_aPathPool + in_cModule.m_nPathOffset;
    for (size_t i = 0; i < in_nLength; ++i) {
        if (pOwn[i] != in_pPath[i])
            return false;
    }
    return true;
}

void ProcessMaps::addModuleMapping(const Mapping& in_cMapping, uintptr_t in_nOffset, const char* in_pPath,
                                   size_t in_nLength)
{
    if (m_nCurrentModule >= 0) {
        Module& cCurrent = m_aModules[m_nCurrentModule];
        // The same path further up extends the module, also across unnamed mappings in between,
        // which do not reach this method. For example, 0x1000-0x2000 followed by an executable
        // 0x2000-0x5000 gives one executable module 0x1000-0x5000.
        if (samePath(cCurrent, in_pPath, in_nLength) && in_cMapping.m_nStart >= cCurrent.m_nEnd) {
            cCurrent.m_nEnd = in_cMapping.m_nEnd;
            cCurrent.m_bExecutable = cCurrent.m_bExecutable || in_cMapping.m_bExecutable;
            return;
        }
    }
    m_nCurrentModule = -1;
    // A module can only begin where file offset 0 is mapped, since readElf() looks for the ELF
    // header at m_nBase.
    if (in_nOffset != 0 || m_nModuleCount == c_nMaxModules || in_nLength + 1 > c_nPathPoolSize - m_nPathPoolUsed)
        return;
    Module& cModule = m_aModules[m_nModuleCount];
    cModule.m_nBase = in_cMapping.m_nStart;
    cModule.m_nEnd = in_cMapping.m_nEnd;
    cModule.m_nPathOffset = uint32_t(m_nPathPoolUsed);
    cModule.m_nPathLength = uint32_t(in_nLength);
    cModule.m_bExecutable = in_cMapping.m_bExecutable;
    cModule.m_nBuildIdSize = 0;
    for (size_t i = 0; i < in_nLength; ++i)
        m_aPathPool[m_nPathPoolUsed + i] = in_pPath[i];
    m_aPathPool[m_nPathPoolUsed + in_nLength] = '\0';
    m_nPathPoolUsed += in_nLength + 1;
    m_nCurrentModule = long(m_nModuleCount++);
}

// Checks the ELF header at the module's base and takes the GNU build id from its note segments.
bool ProcessMaps::readElf(Module& io_cModule) const
{
    // False removes the module from the list; true keeps it, even when no build id can be read.
    const uintptr_t nBase = io_cModule.m_nBase;
    if (!isReadable(nBase, sizeof(Elf64_Ehdr)))
        return false;
    const Elf64_Ehdr* pHeader = reinterpret_cast<const Elf64_Ehdr*>(nBase);
    if (pHeader->e_ident[EI_MAG0] != ELFMAG0 || pHeader->e_ident[EI_MAG1] != ELFMAG1
        || pHeader->e_ident[EI_MAG2] != ELFMAG2 || pHeader->e_ident[EI_MAG3] != ELFMAG3)
        return false;
    if (pHeader->e_ident[EI_CLASS] != ELFCLASS64 || pHeader->e_phentsize != sizeof(Elf64_Phdr)
        || pHeader->e_phnum == 0 || pHeader->e_phnum > 256 || pHeader->e_phoff > io_cModule.m_nEnd - nBase)
        return true;
    const uintptr_t nHeaders = nBase + pHeader->e_phoff;
    if (!isReadable(nHeaders, pHeader->e_phnum * sizeof(Elf64_Phdr)))
        return true;
    const Elf64_Phdr* pHeaders = reinterpret_cast<const Elf64_Phdr*>(nHeaders);
    uintptr_t nBias = 0;
    bool bBias = false;
    for (size_t i = 0; i < pHeader->e_phnum; ++i) {
        const Elf64_Phdr& cSegment = pHeaders[i];
        if (cSegment.p_type == PT_LOAD && !bBias) {
            // The bias turns a p_vaddr into an address: with base 0x400000 and offset 0, a p_vaddr
            // of 0x400000 gives bias 0, while a p_vaddr of 0 gives the base itself.
            nBias = nBase + cSegment.p_offset - cSegment.p_vaddr;
            bBias = true;
        }
        if (cSegment.p_type == PT_NOTE && bBias
            && readNotes(io_cModule, nBias + cSegment.p_vaddr, cSegment.p_memsz, cSegment.p_align == 8 ? 8 : 4))
            break;
    }
    return true;
}

bool ProcessMaps::readNotes(Module& io_cModule, uintptr_t in_nAddress, size_t in_nSize, size_t in_nAlignment) const
{
    // The notes are read directly from memory, so the whole segment has to lie in readable
    // mappings.
    if (in_nSize > io_cModule.m_nEnd - io_cModule.m_nBase || !isReadable(in_nAddress, in_nSize))
        return false;
    while (in_nSize >= sizeof(Elf64_Nhdr)) {
        const Elf64_Nhdr* pNote = reinterpret_cast<const Elf64_Nhdr*>(in_nAddress);
        // A build id note with a 4-byte name and a 20-byte id has its data at 12 + 4 = 16 and
        // takes 36 bytes at alignment 4. A note consumes at least the 12 bytes of its header, so
        // the loop always moves on.
        const size_t nDescOffset = alignUp(sizeof(Elf64_Nhdr) + pNote->n_namesz, in_nAlignment);
        const size_t nTotal = alignUp(nDescOffset + pNote->n_descsz, in_nAlignment);
        if (nTotal > in_nSize)
            return false;
        const char* pName = reinterpret_cast<const char*>(in_nAddress + sizeof(Elf64_Nhdr));
        if (pNote->n_type == NT_GNU_BUILD_ID && pNote->n_namesz == 4 && pName[0] == 'G' && pName[1] == 'N'
            && pName[2] == 'U' && pName[3] == '\0') {
            const unsigned char* pDesc = reinterpret_cast<const unsigned char*>(in_nAddress + nDescOffset);
            size_t nSize = pNote->n_descsz;
            if (nSize > sizeof(io_cModule.m_aBuildId))
                nSize = sizeof(io_cModule.m_aBuildId);
            for (size_t i = 0; i < nSize; ++i)
                io_cModule.m_aBuildId[i] = pDesc[i];
            io_cModule.m_nBuildIdSize = uint32_t(nSize);
            return true;
        }
        in_nAddress += nTotal;
        in_nSize -= nTotal;
    }
    return false;
}

size_t ProcessMaps::moduleCount() const
{
    return m_nModuleCount;
}

// in_nIndex must be below moduleCount(), and the next read() overwrites what the reference shows.
const ProcessMaps::Module& ProcessMaps::module(size_t in_nIndex) const
{
    return m_aModules[in_nIndex];
}

const char* ProcessMaps::path(const Module& in_cModule) const
{
    return m_aPathPool + in_cModule.m_nPathOffset;
}

// Binary search, which relies on the kernel listing mappings in ascending order without overlap. A
// range includes its start but not its end.
const ProcessMaps::Mapping* ProcessMaps::mappingAt(uintptr_t in_nAddress) const
{
    size_t nLow = 0;
    size_t nHigh = m_nMappingCount;
    while (nLow < nHigh) {
        const size_t nMid = nLow + (nHigh - nLow) / 2;
        const Mapping& cMapping = m_aMappings[nMid];
        if (in_nAddress < cMapping.m_nStart)
            nHigh = nMid;
        else if (in_nAddress >= cMapping.m_nEnd)
            nLow = nMid + 1;
        else
            return &cMapping;
    }
    return nullptr;
}

// The ascending order of the table makes the first match the nearest.
const ProcessMaps::Mapping* ProcessMaps::mappingAbove(uintptr_t in_nAddress) const
{
    for (size_t i = 0; i < m_nMappingCount; ++i) {
        if (m_aMappings[i].m_nStart > in_nAddress)
            return &m_aMappings[i];
    }
    return nullptr;
}

// Walks from mapping to mapping, so a range may span several: 0x20 bytes at 0x1ff0, in a mapping
// that ends at 0x2000, also need a readable mapping at 0x2000. An empty range counts as readable.
bool ProcessMaps::isReadable(uintptr_t in_nAddress, size_t in_nSize) const
{
    // Rejects a range whose end would wrap past the top of the address space.
    if (in_nSize > ~uintptr_t(0) - in_nAddress)
        return false;
    const uintptr_t nEnd = in_nAddress + in_nSize;
    uintptr_t nAddress = in_nAddress;
    while (nAddress < nEnd) {
        const Mapping* pMapping = mappingAt(nAddress);
        if (!pMapping || !pMapping->m_bReadable)
            return false;
        nAddress = pMapping->m_nEnd;
    }
    return true;
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
