/*
 * Derives a file's kind from its suffix alone, without opening the file, and groups the kinds into
 * headers and sources.
 */
#include "cpptools/ProjectFile.h"

#include <QFileInfo>

namespace CppTools {

ProjectFile::ProjectFile(const QString& in_cPath, Kind in_nKind, bool in_bActive)
    : path(in_cPath), kind(in_nKind), active(in_bActive)
{
}

ProjectFile::Kind ProjectFile::classify(const QString& in_cPath)
{
    // The part after the last dot, so "a.tab.c" gives "c". The comparisons respect case: "c" is C,
    // while "C" is C++.
    const QString cSuffix = QFileInfo(in_cPath).suffix();
    if (cSuffix == QLatin1String("c"))
        return CSource;
    // A ".h" file may belong to any of the C family, so the suffix doesn't settle its language.
    if (cSuffix == QLatin1String("h"))
        return AmbiguousHeader;
    if (cSuffix == QLatin1String("cpp") || cSuffix == QLatin1String("cc") || cSuffix == QLatin1String("cxx")
        || cSuffix == QLatin1String("C"))
        return CXXSource;
    if (cSuffix == QLatin1String("hpp") || cSuffix == QLatin1String("hh") || cSuffix == QLatin1String("hxx"))
        return CXXHeader;
    if (cSuffix == QLatin1String("m"))
        return ObjCSource;
    if (cSuffix == QLatin1String("mm"))
        return ObjCXXSource;
    if (cSuffix == QLatin1String("cu"))
        return CudaSource;
    if (cSuffix == QLatin1String("cl"))
        return OpenCLSource;
    return Unclassified;
}

bool ProjectFile::isHeader() const
{
    // Unclassified and Unsupported are neither header nor source, so a false result here doesn't
    // imply isSource.
    return kind == CHeader || kind == CXXHeader || kind == ObjCHeader || kind == ObjCXXHeader || kind == AmbiguousHeader;
}

bool ProjectFile::isSource() const
{
    return kind == CSource || kind == CXXSource || kind == ObjCSource || kind == ObjCXXSource || kind == CudaSource
           || kind == OpenCLSource;
}

bool ProjectFile::operator==(const ProjectFile& in_cOther) const
{
    return path == in_cOther.path && kind == in_cOther.kind && active == in_cOther.active;
}

} // namespace CppTools
