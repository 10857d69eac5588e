/*
 * Derives a four-number version from the name a shared library gives itself, else from the
 * caller's declared text. The file is mapped read-only, its identification bytes select the 32-bit
 * or 64-bit record layout, and one template walks the section headers to the dynamic section and
 * its string table. Both texts go through the same parser, where an empty result means no usable
 * version and lets the declared text be tried after the soname.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#include <cstring>
#include <elf.h>

namespace Platform {

namespace {

// The file's bytes, mapped; bounds-checked reads of records and texts.
class FileBytes
{
public:
    explicit FileBytes(const QString& in_cPath) : m_cFile(in_cPath)
    {
        if (m_cFile.open(QIODevice::ReadOnly) && m_cFile.size() > 0) {
            m_nSize = quint64(m_cFile.size());
            m_pData = m_cFile.map(0, m_cFile.size());
        }
    }

    bool isOpen() const { return m_pData != nullptr; }

    template<typename T>
    bool read(quint64 in_nOffset, T& out_cRecord) const
    {
        // Subtracting after the first test cannot wrap, whereas in_nOffset + sizeof(T) could for a
        // huge offset read from the file.
        if (!m_pData || in_nOffset > m_nSize || m_nSize - in_nOffset < sizeof(T))
            return false;
        // Copying avoids an unaligned access, since offsets in the file may have any alignment.
        std::memcpy(&out_cRecord, m_pData + in_nOffset, sizeof(T));
        return true;
    }

    // The zero-terminated text at an offset; empty when it runs past the limit or the file's end.
    QString text(quint64 in_nOffset, quint64 in_nLimit) const
    {
        const quint64 limit = qMin(in_nLimit, m_nSize);
        if (!m_pData || in_nOffset >= limit)
            return QString();
        const auto* begin = reinterpret_cast<const char*>(m_pData + in_nOffset);
        const void* end = std::memchr(begin, '\0', limit - in_nOffset);
        return end ? QString::fromUtf8(begin, int(static_cast<const char*>(end) - begin)) : QString();
    }

private:
    // Owns the mapping: m_pData is valid only as long as this object lives.
    QFile m_cFile;
    const uchar* m_pData = nullptr;
    quint64 m_nSize = 0;
};

template<typename Ehdr, typename Shdr, typename Dyn>
QString soname(const FileBytes& in_cBytes)
{
    Ehdr header;
    // The loop below steps by sizeof(Shdr), so a file with another entry size would be misread.
    if (!in_cBytes.read(0, header) || header.e_type != ET_DYN || header.e_shentsize != sizeof(Shdr))
        return QString();
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        Shdr strings;
        if (!in_cBytes.read(header.e_shoff + i * sizeof(Shdr), section))
            return QString();
        // For a dynamic section, sh_link is the index of the section that holds its strings.
        if (section.sh_type != SHT_DYNAMIC || section.sh_link >= header.e_shnum
            || !in_cBytes.read(header.e_shoff + quint64(section.sh_link) * sizeof(Shdr), strings))
            continue;
        for (quint64 at = 0; at + sizeof(Dyn) <= section.sh_size; at += sizeof(Dyn)) {
            Dyn entry;
            if (!in_cBytes.read(section.sh_offset + at, entry) || entry.d_tag == DT_NULL)
                break;
            // d_val counts from the start of the string table, not of the file.
            if (entry.d_tag == DT_SONAME && entry.d_un.d_val < strings.sh_size)
                return in_cBytes.text(strings.sh_offset + entry.d_un.d_val, strings.sh_offset + strings.sh_size);
        }
    }
    return QString();
}

QString elfSoname(const QString& in_cPath)
{
    const FileBytes bytes(in_cPath);
    unsigned char ident[EI_NIDENT];
    if (!bytes.read(0, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return QString();
    // Records are used as copied, without byte swapping, so the other byte order is refused.
    const unsigned char order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != order)
        return QString();
    if (ident[EI_CLASS] == ELFCLASS64)
        return soname<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(bytes);
    if (ident[EI_CLASS] == ELFCLASS32)
        return soname<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(bytes);
    return QString();
}

// "a[.b[.c[.d]]]" as "a.b.c.d"; empty when the text has another form.
QString versionText(const QString& in_cText)
{
    const QStringList parts = in_cText.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return QString();
    QStringList numbers;
    for (const QString& part : parts) {
        // Five digits admit 65535 and keep toUInt from overflowing; 70000 passes here but fails
        // the range test below.
        bool digits = !part.isEmpty() && part.size() <= 5;
        for (const QChar c : part)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const uint number = part.toUInt();
        if (!digits || number > 0xFFFF)
            return QString();
        numbers << QString::number(number);
    }
    while (numbers.size() < 4)
        numbers << QStringLiteral("0");
    return numbers.join(QLatin1Char('.'));
}

} // namespace

QString libraryFileVersion(const QString& in_cPath, const QString& in_cDeclared)
{
    if (!QFileInfo(in_cPath).isFile())
        return QString();
    const QString name = elfSoname(in_cPath);
    // For "libdorvex.so.6" at is 9, so the text from 13, "6", gives 6.0.0.0.
    const int at = name.lastIndexOf(QLatin1String(".so."));
    const QString fromName = at < 0 ? QString() : versionText(name.mid(at + 4));
    return fromName.isEmpty() ? versionText(in_cDeclared) : fromName;
}

} // namespace Platform
