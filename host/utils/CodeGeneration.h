#pragma once

#include <QString>

namespace Utils {

// The include guard of a header: its file name without folder in upper case, every character but letters and
// digits turned into '_', and '_' before a leading digit.
QString headerGuard(const QString& in_cFileName);

} // namespace Utils
