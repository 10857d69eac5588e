#pragma once

#include <QString>

namespace Utils {

// The path with the user's home folder at its start written as "~"; other paths unchanged.
QString withTildeHomePath(const QString& in_cPath);

} // namespace Utils
