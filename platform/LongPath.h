#pragma once

#include <QString>

namespace Platform {

// The long form of a path: every component with its full name instead of an 8.3 short name.
// Windows asks the system and gives the path unchanged when it has no long form (e.g. it does not exist).
// Linux has no short names: every existing path already is its long form, and a path that does not exist has
// none, so the path is returned unchanged in both cases.
QString longPathName(const QString& in_cPath);

} // namespace Platform
