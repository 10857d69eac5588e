#pragma once

#include <QString>

namespace Platform {

// The file version of a library as "a.b.c.d" (four decimal numbers of 0 to 65535), empty when it has none or
// no file is at the path. in_cDeclared is the version that the library's owner declares for it, in the
// form "a[.b[.c[.d]]]" (missing numbers are 0); it may be empty.
//
// Windows: the library's fixed file version information (high and low word of the most significant, then of
// the least significant file version number); in_cDeclared is not used.
// Linux: libraries carry no version resource. The version is, in this order:
//   1. the numbers that end the soname of an ELF shared library (its DT_SONAME entry, in the byte order of
//      this machine): "libdorvex.so.1.2.3" gives 1.2.3.0; a soname without ".so." followed by one to four
//      numbers gives none;
//   2. else in_cDeclared when it has the form above;
//   3. else none.
QString libraryFileVersion(const QString& in_cPath, const QString& in_cDeclared = QString());

} // namespace Platform
