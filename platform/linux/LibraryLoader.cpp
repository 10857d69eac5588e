/*
 * Preloads the libraries that a given library needs and that lie in its own folder.
 * neededLibraries maps a file and reads the needed names from its ELF dynamic section, without
 * running any of its code. loadSiblingsOf walks those names depth first, so that a dependency is
 * opened before the library that needs it, and a list of visited paths ends cycles. The handles
 * collect in m_cHandles in load order and stay open until release or the destructor closes them.
 */
#include "platform/LibraryLoader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>

namespace Platform {

namespace {

// A read-only view of a mapped file with bounds-checked reads.
class FileView
{
public:
    FileView(const uchar* in_pData, quint64 in_nSize) : m_pData(in_pData), m_nSize(in_nSize) {}

    template <class T>
    bool read(quint64 in_nOffset, T& out_cValue) const
    {
        // The offset is checked first, so the subtraction cannot wrap as offset plus size could.
        // In a file of 100 bytes an 8-byte read passes at 92 and fails at 93.
        if (in_nOffset > m_nSize || sizeof(T) > m_nSize - in_nOffset)
            return false;
        // Copying allows for offsets that are not aligned for T.
        std::memcpy(&out_cValue, m_pData + in_nOffset, sizeof(T));
        return true;
    }

    // The NUL-terminated text at an offset, not reaching past in_nEnd; empty when unterminated.
    QString text(quint64 in_nOffset, quint64 in_nEnd) const
    {
        const quint64 nEnd = qMin(in_nEnd, m_nSize);
        if (in_nOffset >= nEnd)
            return QString();
        const void* pNul = std::memchr(m_pData + in_nOffset, 0, nEnd - in_nOffset);
        if (!pNul)
            return QString();
        return QFile::decodeName(reinterpret_cast<const char*>(m_pData + in_nOffset));
    }

private:
    const uchar* m_pData;
    quint64 m_nSize;
};

// Turns a virtual address into a file offset through the load segment holding it. With p_vaddr
// 0x2000 and p_offset 0x1000, address 0x2010 gives 0x1010. Memory past p_filesz has no bytes in
// the file, so it does not match.
template <class Phdr>
bool fileOffsetOf(const std::vector<Phdr>& in_cLoads, quint64 in_nAddress, quint64& out_nOffset)
{
    for (const Phdr& cLoad : in_cLoads) {
        if (in_nAddress >= cLoad.p_vaddr && in_nAddress - cLoad.p_vaddr < cLoad.p_filesz) {
            out_nOffset = cLoad.p_offset + (in_nAddress - cLoad.p_vaddr);
            return true;
        }
    }
    return false;
}

template <class Ehdr, class Phdr, class Dyn>
QStringList neededOf(const FileView& in_cFile)
{
    Ehdr cHeader;
    // The loop below steps by sizeof(Phdr), so another entry size would misread the headers after
    // the first.
    if (!in_cFile.read(0, cHeader) || cHeader.e_phentsize != sizeof(Phdr))
        return {};
    std::vector<Phdr> cLoads;
    // Zeroed, so that without a dynamic segment p_filesz is 0 and the entry loop does not run.
    Phdr cDynamic{};
    for (quint64 n = 0; n < cHeader.e_phnum; ++n) {
        Phdr cSegment;
        if (!in_cFile.read(cHeader.e_phoff + n * sizeof(Phdr), cSegment))
            return {};
        if (cSegment.p_type == PT_LOAD)
            cLoads.push_back(cSegment);
        else if (cSegment.p_type == PT_DYNAMIC)
            cDynamic = cSegment;
    }
    // Holds string table offsets, not names, because DT_STRTAB and DT_STRSZ may follow the
    // DT_NEEDED entries.
    std::vector<quint64> cNeeded;
    quint64 nStrings = 0;
    quint64 nStringsSize = 0;
    Dyn cEntry;
    for (quint64 n = 0; n * sizeof(Dyn) < cDynamic.p_filesz; ++n) {
        if (!in_cFile.read(cDynamic.p_offset + n * sizeof(Dyn), cEntry) || cEntry.d_tag == DT_NULL)
            break;
        if (cEntry.d_tag == DT_NEEDED)
            cNeeded.push_back(cEntry.d_un.d_val);
        else if (cEntry.d_tag == DT_STRTAB)
            nStrings = cEntry.d_un.d_ptr;
        else if (cEntry.d_tag == DT_STRSZ)
            nStringsSize = cEntry.d_un.d_val;
    }
    // DT_STRTAB holds a virtual address, which must be translated before the file can be read at
    // it.
    quint64 nStringsOffset = 0;
    if (cNeeded.empty() || !fileOffsetOf(cLoads, nStrings, nStringsOffset))
        return {};
    QStringList cNames;
    for (quint64 nName : cNeeded) {
        const QString cName = nName < nStringsSize
            ? in_cFile.text(nStringsOffset + nName, nStringsOffset + nStringsSize) : QString();
        if (!cName.isEmpty())
            cNames.append(cName);
    }
    return cNames;
}

// The byte order must be the host's, because FileView copies the structures without swapping
// bytes.
bool isNativeElf(const unsigned char* in_pIdent)
{
    const int nNativeData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    return std::memcmp(in_pIdent, ELFMAG, SELFMAG) == 0 && in_pIdent[EI_DATA] == nNativeData;
}

bool isLoadedAlready(const QString& in_cName)
{
    // RTLD_NOLOAD loads nothing, but a handle it returns still adds a reference, which has to be
    // given back.
    void* pHandle = dlopen(QFile::encodeName(in_cName).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle)
        dlclose(pHandle);
    return pHandle != nullptr;
}

} // namespace

LibraryLoader::~LibraryLoader()
{
    release();
}

QStringList LibraryLoader::neededLibraries(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    // The size check covers the identification bytes that are read directly below, outside
    // FileView.
    if (!QFileInfo(in_cPath).isFile() || !cFile.open(QIODevice::ReadOnly) || cFile.size() < EI_NIDENT)
        return {};
    const uchar* pData = cFile.map(0, cFile.size());
    if (!pData)
        return {};
    if (!isNativeElf(pData))
        return {};
    const FileView cView(pData, quint64(cFile.size()));
    if (pData[EI_CLASS] == ELFCLASS64)
        return neededOf<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(cView);
    if (pData[EI_CLASS] == ELFCLASS32)
        return neededOf<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(cView);
    return {};
}

void LibraryLoader::loadSiblingsOf(const QString& in_cLibraryPath)
{
    // The starting library counts as visited, so a sibling that needs it back does not load it
    // here.
    QStringList cVisited{QFileInfo(in_cLibraryPath).absoluteFilePath()};
    loadNeededOf(in_cLibraryPath, cVisited);
}

void LibraryLoader::loadNeededOf(const QString& in_cPath, QStringList& io_cVisited)
{
    const QString cFolder = QFileInfo(in_cPath).absolutePath();
    for (const QString& cName : neededLibraries(in_cPath)) {
        const QString cSibling = cFolder + QLatin1Char('/') + cName;
        if (cName.contains(QLatin1Char('/')) || io_cVisited.contains(cSibling)
            || !QFileInfo(cSibling).isFile() || isLoadedAlready(cName))
            continue;
        // Recorded before descending: if a needs b and b needs a, the second visit stops here
        // instead of recursing forever.
        io_cVisited.append(cSibling);
        loadNeededOf(cSibling, io_cVisited);
        // A sibling that fails to open is passed over and the rest are still tried. RTLD_GLOBAL
        // offers its symbols to libraries loaded later.
        if (void* pHandle = dlopen(QFile::encodeName(cSibling).constData(), RTLD_LAZY | RTLD_GLOBAL))
            m_cHandles.push_back(pHandle);
    }
}

// Closes the last opened first, so a library goes before the dependencies loaded for it. The list
// ends up empty, so a second call does nothing.
void LibraryLoader::release()
{
    while (!m_cHandles.empty()) {
        dlclose(m_cHandles.back());
        m_cHandles.pop_back();
    }
}

int LibraryLoader::loadedCount() const
{
    return int(m_cHandles.size());
}

} // namespace Platform
