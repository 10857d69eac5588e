#pragma once

#include <QString>

namespace Platform {

// A path stored in Windows form ('\' between names, as the registry holds install folders) in the form that
// files are opened with here.
// Windows: every '\' becomes '/', which the system accepts as well.
// Linux: every '\' becomes '/'; a name that itself holds a '\' cannot be stored in Windows form.
QString nativePath(const QString& in_cWindowsPath);

// A path with '/' separators as it is shown to the user and taken back from what the user typed.
// Windows: '\' between names. Linux: '/' unchanged, so a '\' typed inside a name stays part of that name.
QString displayPath(const QString& in_cPath);
QString fromDisplayPath(const QString& in_cText);

// Whether a source path that a build recorded is in another operating system's form, and the local form of
// such a path.
// Windows: a path beginning with '/' is another system's; it is made local by putting the current drive in
// front.
// Linux: a path with a drive letter ("C:") at its start or with a '\' is another system's (Windows'); it is
// made local by dropping the drive and turning every '\' into '/'.
bool isOtherSystemPath(const QString& in_cPath);
QString localFromOtherSystemPath(const QString& in_cPath);

} // namespace Platform
