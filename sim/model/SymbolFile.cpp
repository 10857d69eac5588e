/*
 * Turns a symbol file into ELF32 bytes and back. serialize() appends the contents first and
 * collects a Header for each, then writes the header table and finally fills in the ELF header at
 * the space reserved in front, since only then are the offsets known. parse() goes the other way:
 * it checks the headers, collects the sections and then resolves the symbols against them. Both
 * sides share the section flags and the debug record layout, so a change to either belongs in
 * both. load() and save() add the file access.
 */
#include "SymbolFile.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace Sim {

namespace {

const char c_pDebugSection[] = ".sim.debug";
const char c_pDebugMagic[] = "ZDBG";

// Appends to a byte buffer; numbers little-endian.
class Writer
{
public:
    std::vector<uint8_t> bytes;

    void u8(uint8_t in_nValue) { bytes.push_back(in_nValue); }
    void u16(uint16_t in_nValue)
    {
        u8(uint8_t(in_nValue));
        u8(uint8_t(in_nValue >> 8));
    }
    void u32(uint32_t in_nValue)
    {
        u16(uint16_t(in_nValue));
        u16(uint16_t(in_nValue >> 16));
    }
    void raw(const void* in_pData, size_t in_nSize)
    {
        const uint8_t* pData = static_cast<const uint8_t*>(in_pData);
        bytes.insert(bytes.end(), pData, pData + in_nSize);
    }
    void align(size_t in_nAlignment)
    {
        while (bytes.size() % in_nAlignment)
            u8(0);
    }
    void put32(size_t in_nOffset, uint32_t in_nValue)
    {
        for (int n = 0; n < 4; ++n)
            bytes[in_nOffset + n] = uint8_t(in_nValue >> (8 * n));
    }
};

// A string table: the offset of each name, names stored once.
class StringTable
{
public:
    // Offset 0 holds a lone zero byte, so it reads as the empty name that add() returns 0 for.
    StringTable() { m_cBytes.push_back(0); }

    uint32_t add(const std::string& in_cName)
    {
        if (in_cName.empty())
            return 0;
        // A repeated name shares its first copy. In a new table "main" lands at offset 1 and takes
        // five bytes with its terminator, so the next name starts at 6.
        auto it = m_cOffsets.find(in_cName);
        if (it != m_cOffsets.end())
            return it->second;
        const uint32_t nOffset = uint32_t(m_cBytes.size());
        m_cBytes.insert(m_cBytes.end(), in_cName.begin(), in_cName.end());
        m_cBytes.push_back(0);
        m_cOffsets.emplace(in_cName, nOffset);
        return nOffset;
    }
    const std::vector<uint8_t>& bytes() const { return m_cBytes; }

private:
    std::vector<uint8_t> m_cBytes;
    std::map<std::string, uint32_t> m_cOffsets;
};

// One section header. The ten words stand in the order of Elf32_Shdr, and parse() fills them by
// position starting from name, so fields must not be added, reordered or resized.
struct Header
{
    uint32_t name = 0;
    uint32_t type = SHT_PROGBITS;
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t link = 0;
    uint32_t info = 0;
    uint32_t alignment = 1;
    uint32_t entrySize = 0;
};

// Does no bounds check: the caller must know that four bytes exist at the offset.
uint32_t read32(const std::vector<uint8_t>& in_cBytes, size_t in_nOffset)
{
    uint32_t nValue = 0;
    for (int n = 3; n >= 0; --n)
        nValue = nValue << 8 | in_cBytes[in_nOffset + n];
    return nValue;
}

uint16_t read16(const std::vector<uint8_t>& in_cBytes, size_t in_nOffset)
{
    return uint16_t(in_cBytes[in_nOffset] | in_cBytes[in_nOffset + 1] << 8);
}

// Returns false so that a caller can report and leave in one statement; a null out_pError drops
// the text.
bool fail(std::string* out_pError, const std::string& in_cText)
{
    if (out_pError)
        *out_pError = in_cText;
    return false;
}

// Builds the debug section with the signature as its first record. The lengths stored are those
// without padding, so a reader can recover the exact bytes. A signature of 16 characters gives 8
// bytes of magic and version, 8 of tag and length, and 16 of text: the next record starts at 32.
std::vector<uint8_t> debugInformation(const std::string& in_cSignature,
                                      const std::vector<SymbolFile::DebugRecord>& in_cRecords)
{
    Writer cDebug;
    cDebug.raw(c_pDebugMagic, 4);
    cDebug.u32(SymbolFile::DebugVersion);
    cDebug.u32(SymbolFile::TagSignature);
    cDebug.u32(uint32_t(in_cSignature.size()));
    cDebug.raw(in_cSignature.data(), in_cSignature.size());
    cDebug.align(4);
    for (const SymbolFile::DebugRecord& cRecord : in_cRecords) {
        cDebug.u32(cRecord.tag);
        cDebug.u32(uint32_t(cRecord.bytes.size()));
        cDebug.raw(cRecord.bytes.data(), cRecord.bytes.size());
        cDebug.align(4);
    }
    return cDebug.bytes;
}

// The signature and the other records of the debug section.
void readDebugInformation(const std::vector<uint8_t>& in_cDebug, std::string& out_cSignature,
                          std::vector<SymbolFile::DebugRecord>& out_cRecords)
{
    // A section too short or without the magic leaves both outputs as they were, and parse() still
    // succeeds.
    if (in_cDebug.size() < 8 || std::memcmp(in_cDebug.data(), c_pDebugMagic, 4) != 0)
        return;
    size_t nOffset = 8;
    while (nOffset + 8 <= in_cDebug.size()) {
        const uint32_t nTag = read32(in_cDebug, nOffset);
        const uint32_t nLength = read32(in_cDebug, nOffset + 4);
        nOffset += 8;
        // The loop condition keeps nOffset within the section, so the subtraction cannot wrap. A
        // record that claims more than the rest ends the reading, and the records before it are
        // kept.
        if (nLength > in_cDebug.size() - nOffset)
            break;
        const auto itStart = in_cDebug.begin() + long(nOffset);
        if (nTag == SymbolFile::TagSignature)
            out_cSignature.assign(itStart, itStart + nLength);
        else
            out_cRecords.push_back({nTag, std::vector<uint8_t>(itStart, itStart + nLength)});
        // Steps over the padding too: a length of 5 advances by 8.
        nOffset += (size_t(nLength) + 3) & ~size_t(3);
    }
}

// Packs binding and type into one byte, the binding in the upper four bits: a global function
// becomes 0x12.
unsigned char symbolInfo(const SymbolFile::Symbol& in_cSymbol)
{
    const int nType = in_cSymbol.type == SymbolFile::SymbolType::Function ? STT_FUNC
                      : in_cSymbol.type == SymbolFile::SymbolType::Object ? STT_OBJECT
                                                                           : STT_NOTYPE;
    return ELF32_ST_INFO(in_cSymbol.global ? STB_GLOBAL : STB_LOCAL, nType);
}

} // namespace

// Hashes byte by byte with xor and then multiplication (FNV-1a), so the order of the sections
// counts. Names, symbols and debug records do not enter: renaming a symbol leaves the signature
// alone.
std::string SymbolFile::imageSignature() const
{
    uint64_t nHash = 14695981039346656037ull;
    auto mix = [&nHash](uint8_t in_nByte) {
        nHash ^= in_nByte;
        nHash *= 1099511628211ull;
    };
    auto mix32 = [&mix](uint32_t in_nValue) {
        for (int n = 0; n < 4; ++n)
            mix(uint8_t(in_nValue >> (8 * n)));
    };
    mix32(entry);
    for (const Section& cSection : sections) {
        mix32(cSection.space);
        mix32(cSection.address);
        // The length goes in ahead of the bytes, so that bytes moving from one section into its
        // neighbour change the hash input.
        mix32(uint32_t(cSection.bytes.size()));
        for (uint8_t nByte : cSection.bytes)
            mix(nByte);
    }
    // Sixteen digits and the terminator; the zero padding in the format keeps the text at 16
    // characters even for a small hash.
    char pText[17];
    std::snprintf(pText, sizeof pText, "%016llx", static_cast<unsigned long long>(nHash));
    return pText;
}

// Searches in order, so the first of several symbols with the same name wins. The pointer leads
// into symbols and lasts only until that vector is changed.
const SymbolFile::Symbol* SymbolFile::findSymbol(const std::string& in_cName) const
{
    for (const Symbol& cSymbol : symbols) {
        if (cSymbol.name == in_cName)
            return &cSymbol;
    }
    return nullptr;
}

std::vector<uint8_t> SymbolFile::serialize() const
{
    StringTable cNames;
    StringTable cSymbolNames;
    // Header 0 is the reserved null entry. The sections follow directly, so sections[i] gets
    // header i + 1, which the symbols below rely on.
    std::vector<Header> cHeaders(1);
    Writer cFile;
    // Holds the place of the ELF header, which needs the position of the header table and is
    // copied in at the end.
    cFile.bytes.resize(sizeof(Elf32_Ehdr));

    for (const Section& cSection : sections) {
        cFile.align(4);
        Header cHeader;
        cHeader.name = cNames.add(cSection.name);
        // Any space other than 0 gets the same flag, and parse() reads it back as space 1.
        cHeader.flags = SHF_ALLOC | (cSection.space == 0 ? SHF_EXECINSTR : SHF_WRITE | SpaceFlag);
        cHeader.address = cSection.address;
        cHeader.offset = uint32_t(cFile.bytes.size());
        cHeader.size = uint32_t(cSection.bytes.size());
        cHeader.alignment = 4;
        cFile.raw(cSection.bytes.data(), cSection.bytes.size());
        cHeaders.push_back(cHeader);
    }

    const std::vector<uint8_t> cDebug = debugInformation(signature, records);
    cFile.align(4);
    Header cDebugHeader;
    // The flags stay 0: without SHF_ALLOC, parse() does not take this section for part of the
    // image.
    cDebugHeader.name = cNames.add(c_pDebugSection);
    cDebugHeader.offset = uint32_t(cFile.bytes.size());
    cDebugHeader.size = uint32_t(cDebug.size());
    cDebugHeader.alignment = 4;
    cFile.raw(cDebug.data(), cDebug.size());
    cHeaders.push_back(cDebugHeader);

    // Locals first, then globals, as the symbol table wants them.
    Writer cSymbols;
    // Entry 0 of a symbol table is a null symbol, which is why the count for nFirstGlobal begins
    // at 1.
    cSymbols.bytes.resize(sizeof(Elf32_Sym), 0);
    uint32_t nFirstGlobal = 1;
    // The first pass writes the locals and counts them, the second writes the globals. With three
    // locals nFirstGlobal ends at 4, the index of the first global, and goes into the header's
    // info field.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (const Symbol& cSymbol : symbols) {
            if (cSymbol.global != (nPass == 1))
                continue;
            cSymbols.u32(cSymbolNames.add(cSymbol.name));
            cSymbols.u32(cSymbol.value);
            // The symbol's size, which this model does not keep.
            cSymbols.u32(0);
            cSymbols.u8(symbolInfo(cSymbol));
            cSymbols.u8(STV_DEFAULT);
            // Shifts by one for the null header, so section 0 becomes 1; a negative section is
            // written as absolute.
            cSymbols.u16(cSymbol.section < 0 ? uint16_t(SHN_ABS) : uint16_t(cSymbol.section + 1));
            if (nPass == 0)
                ++nFirstGlobal;
        }
    }
    const uint32_t nSymbolIndex = uint32_t(cHeaders.size());
    cFile.align(4);
    Header cSymbolHeader;
    cSymbolHeader.name = cNames.add(".symtab");
    cSymbolHeader.type = SHT_SYMTAB;
    cSymbolHeader.offset = uint32_t(cFile.bytes.size());
    cSymbolHeader.size = uint32_t(cSymbols.bytes.size());
    // Names the string table by its index before it exists, so its header must be the very next
    // one pushed.
    cSymbolHeader.link = nSymbolIndex + 1;
    cSymbolHeader.info = nFirstGlobal;
    cSymbolHeader.alignment = 4;
    cSymbolHeader.entrySize = sizeof(Elf32_Sym);
    cFile.raw(cSymbols.bytes.data(), cSymbols.bytes.size());
    cHeaders.push_back(cSymbolHeader);

    Header cStringHeader;
    cStringHeader.name = cNames.add(".strtab");
    cStringHeader.type = SHT_STRTAB;
    cStringHeader.offset = uint32_t(cFile.bytes.size());
    cStringHeader.size = uint32_t(cSymbolNames.bytes().size());
    cFile.raw(cSymbolNames.bytes().data(), cSymbolNames.bytes().size());
    cHeaders.push_back(cStringHeader);

    Header cNamesHeader;
    // The last name has to be added before the table's size is taken and its bytes are written, or
    // the file would lack it.
    cNamesHeader.name = cNames.add(".shstrtab");
    cNamesHeader.type = SHT_STRTAB;
    cNamesHeader.offset = uint32_t(cFile.bytes.size());
    cNamesHeader.size = uint32_t(cNames.bytes().size());
    cFile.raw(cNames.bytes().data(), cNames.bytes().size());
    cHeaders.push_back(cNamesHeader);
    // A default Header describes a PROGBITS section with alignment 1, so the null entry has to be
    // cleared by hand.
    cHeaders[0].type = SHT_NULL;
    cHeaders[0].alignment = 0;

    cFile.align(4);
    const uint32_t nHeaders = uint32_t(cFile.bytes.size());
    for (const Header& cHeader : cHeaders) {
        for (uint32_t nValue : {cHeader.name, cHeader.type, cHeader.flags, cHeader.address, cHeader.offset,
                                cHeader.size, cHeader.link, cHeader.info, cHeader.alignment, cHeader.entrySize})
            cFile.u32(nValue);
    }

    Writer cElf;
    const unsigned char pIdent[EI_NIDENT] = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2LSB, EV_CURRENT};
    cElf.raw(pIdent, EI_NIDENT);
    cElf.u16(ET_EXEC);
    cElf.u16(Machine);
    cElf.u32(EV_CURRENT);
    cElf.u32(entry);
    cElf.u32(0); // no program headers
    cElf.u32(nHeaders);
    cElf.u32(0);
    cElf.u16(sizeof(Elf32_Ehdr));
    cElf.u16(sizeof(Elf32_Phdr));
    cElf.u16(0);
    cElf.u16(sizeof(Elf32_Shdr));
    cElf.u16(uint16_t(cHeaders.size()));
    // Index of the section name table, which holds because its header was pushed last.
    cElf.u16(uint16_t(cHeaders.size() - 1));
    // The fields above add up to exactly the size of Elf32_Ehdr, so the copy fills the reserved
    // space and stops short of the first section.
    std::copy(cElf.bytes.begin(), cElf.bytes.end(), cFile.bytes.begin());
    return cFile.bytes;
}

// Clears the object first, so a failed parse loses the former contents and may leave entry already
// set.
bool SymbolFile::parse(const std::vector<uint8_t>& in_cBytes, std::string* out_pError)
{
    *this = SymbolFile();
    const std::vector<uint8_t>& b = in_cBytes;
    if (b.size() < sizeof(Elf32_Ehdr) || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0)
        return fail(out_pError, "not an ELF file");
    if (b[EI_CLASS] != ELFCLASS32 || b[EI_DATA] != ELFDATA2LSB)
        return fail(out_pError, "not a 32-bit little-endian ELF file");
    if (read16(b, offsetof(Elf32_Ehdr, e_machine)) != Machine)
        return fail(out_pError, "not a symbol file of the simulated cores");
    entry = read32(b, offsetof(Elf32_Ehdr, e_entry));
    const uint32_t nTable = read32(b, offsetof(Elf32_Ehdr, e_shoff));
    const uint32_t nCount = read16(b, offsetof(Elf32_Ehdr, e_shnum));
    const uint32_t nNames = read16(b, offsetof(Elf32_Ehdr, e_shstrndx));
    // The first test keeps the subtraction from wrapping, and the product is formed in 64 bits.
    // The last test also rejects a file with no headers, as every index is then too large.
    if (nTable > b.size() || uint64_t(nCount) * sizeof(Elf32_Shdr) > b.size() - nTable || nNames >= nCount)
        return fail(out_pError, "section headers past the end of the file");

    std::vector<Header> cHeaders(nCount);
    for (uint32_t n = 0; n < nCount; ++n) {
        uint32_t* pField = &cHeaders[n].name;
        for (int f = 0; f < 10; ++f)
            pField[f] = read32(b, nTable + n * sizeof(Elf32_Shdr) + 4 * f);
        // NOBITS and null sections occupy no bytes in the file, so their offset and size are not
        // held against it. For the others the size is compared with what remains after the offset,
        // which avoids an overflowing sum.
        if (cHeaders[n].type != SHT_NOBITS && cHeaders[n].type != SHT_NULL &&
            (cHeaders[n].offset > b.size() || cHeaders[n].size > b.size() - cHeaders[n].offset))
            return fail(out_pError, "a section lies past the end of the file");
    }
    // Reads a name up to its zero byte or the end of the string section, whichever comes first.
    auto name = [&](const Header& in_cNames, uint32_t in_nOffset) {
        std::string cName;
        for (uint32_t n = in_cNames.offset + in_nOffset; n < in_cNames.offset + in_cNames.size && b[n]; ++n)
            cName += char(b[n]);
        return cName;
    };
    auto bytesOf = [&](const Header& in_cHeader) {
        return std::vector<uint8_t>(b.begin() + in_cHeader.offset, b.begin() + in_cHeader.offset + in_cHeader.size);
    };

    std::map<uint32_t, int> cSectionOf; // header index -> sections index
    for (uint32_t n = 1; n < nCount; ++n) {
        const Header& cHeader = cHeaders[n];
        const std::string cName = name(cHeaders[nNames], cHeader.name);
        if (cHeader.type == SHT_PROGBITS && (cHeader.flags & SHF_ALLOC)) {
            // The indices differ as soon as a header yields no entry in sections, so symbols need
            // this map to find theirs.
            cSectionOf[n] = int(sections.size());
            sections.push_back({cName, (cHeader.flags & SpaceFlag) ? 1u : 0u, cHeader.address, bytesOf(cHeader)});
        } else if (cHeader.type == SHT_PROGBITS && cName == c_pDebugSection) {
            readDebugInformation(bytesOf(cHeader), signature, records);
        }
    }
    // A separate loop, because a symbol table may stand ahead of the sections it refers to; the
    // map has to be complete first.
    for (uint32_t n = 1; n < nCount; ++n) {
        const Header& cHeader = cHeaders[n];
        if (cHeader.type != SHT_SYMTAB || cHeader.link >= nCount)
            continue;
        const uint32_t nEnd = cHeader.offset + cHeader.size;
        // Starts at the second entry to pass over the null symbol; an incomplete entry at the end
        // is ignored.
        for (uint32_t nOffset = cHeader.offset + sizeof(Elf32_Sym); nOffset + sizeof(Elf32_Sym) <= nEnd;
             nOffset += sizeof(Elf32_Sym)) {
            const unsigned char nInfo = b[nOffset + offsetof(Elf32_Sym, st_info)];
            const int nType = ELF32_ST_TYPE(nInfo);
            // These entries describe the file's own structure and are not kept as symbols.
            if (nType == STT_SECTION || nType == STT_FILE)
                continue;
            Symbol cSymbol;
            cSymbol.name = name(cHeaders[cHeader.link], read32(b, nOffset));
            cSymbol.value = read32(b, nOffset + offsetof(Elf32_Sym, st_value));
            // Whatever is not local counts as global, so a weak symbol is written back as a global
            // one.
            cSymbol.global = ELF32_ST_BIND(nInfo) != STB_LOCAL;
            cSymbol.type = nType == STT_FUNC ? SymbolType::Function
                           : nType == STT_OBJECT ? SymbolType::Object
                                                 : SymbolType::None;
            // An index without a kept section, such as that of an absolute or undefined symbol,
            // ends up as -1.
            auto it = cSectionOf.find(read16(b, nOffset + offsetof(Elf32_Sym, st_shndx)));
            cSymbol.section = it == cSectionOf.end() ? -1 : it->second;
            symbols.push_back(cSymbol);
        }
    }
    return true;
}

bool SymbolFile::load(const std::string& in_cPath, std::string* out_pError)
{
    std::ifstream cFile(in_cPath, std::ios::binary);
    if (!cFile)
        return fail(out_pError, in_cPath + ": cannot be read");
    const std::vector<uint8_t> cBytes((std::istreambuf_iterator<char>(cFile)), std::istreambuf_iterator<char>());
    // A local text, so that the path can be put in front of the reason.
    std::string cError;
    if (!parse(cBytes, &cError))
        return fail(out_pError, in_cPath + ": " + cError);
    return true;
}

// Writes to a neighbouring ".part" file and renames it at the end, so that a failed write leaves
// an existing file at in_cPath untouched. The temporary file is removed on failure.
bool SymbolFile::save(const std::string& in_cPath, std::string* out_pError) const
{
    const std::string cTemporary = in_cPath + ".part";
    const std::vector<uint8_t> cBytes = serialize();
    {
        // The inner block closes the stream before the rename.
        std::ofstream cFile(cTemporary, std::ios::binary | std::ios::trunc);
        cFile.write(reinterpret_cast<const char*>(cBytes.data()), std::streamsize(cBytes.size()));
        // Flushing brings out errors that buffering would hide. A file that could not be opened is
        // caught here as well, because its stream is already in a failed state.
        if (!cFile.flush()) {
            std::remove(cTemporary.c_str());
            return fail(out_pError, in_cPath + ": cannot be written");
        }
    }
    if (std::rename(cTemporary.c_str(), in_cPath.c_str()) != 0) {
        std::remove(cTemporary.c_str());
        return fail(out_pError, in_cPath + ": cannot be written");
    }
    return true;
}

} // namespace Sim
