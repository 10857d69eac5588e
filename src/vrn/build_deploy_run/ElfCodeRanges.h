#pragma once

#include <QString>
#include <QVector>

namespace Morvanth {
namespace Vrn {

// The address ranges of the code an ELF file holds: its allocated, executable sections (32- and 64-bit files of
// either byte order). Only the header and the section headers are read; their counts and offsets are checked
// against the file's size.
class ElfCodeRanges
{
public:
    struct Range
    {
        quint64 first = 0;
        quint64 end = 0; // exclusive
    };

    // False for a file that cannot be read or is no well-formed ELF file; then the list is empty.
    bool read(const QString& in_cFile);
    const QVector<Range>& ranges() const { return m_cRanges; }
    bool overlaps(const ElfCodeRanges& in_cOther) const;

private:
    QVector<Range> m_cRanges;
};

} // namespace Vrn
} // namespace Morvanth
