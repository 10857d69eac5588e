#pragma once

#include <QString>

namespace Platform {

// Base name of the running program: the executable's file name up to (not including) its first '.',
// the whole file name when it has none. Linux: taken from /proc/self/exe.
QString programBaseName();

} // namespace Platform
