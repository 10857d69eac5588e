#pragma once

#include <QString>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// Installs the process's crash-dump handler with in_cFolder as dump folder: a crash then leaves a minidump
// "<uuid>.dmp" there. The folder may be created after this call. The handler is installed once and stays
// until the process ends; later calls change nothing.
void installCrashHandler(const QString& in_cFolder);

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
