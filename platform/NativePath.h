#pragma once

#include <QString>

namespace Platform {

// A path stored in Windows form ('\' between names, as the registry holds install folders) in the form that
// files are opened with here.
// Windows: every '\' becomes '/', which the system accepts as well.
// Linux: every '\' becomes '/'; a name that itself holds a '\' cannot be stored in Windows form.
QString nativePath(const QString& in_cWindowsPath);

} // namespace Platform
