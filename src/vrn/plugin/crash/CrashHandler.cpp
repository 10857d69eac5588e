#include "vrn/plugin/crash/CrashHandler.h"

#include "vrn/plugin/crash/SignalDumpHandler.h"

#include <QFile>
#include <QFileInfo>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

void installCrashHandler(const QString& in_cFolder)
{
    // Absolute, so that a later change of the working folder does not move the dumps.
    SignalDumpHandler::install(QFile::encodeName(QFileInfo(in_cFolder).absoluteFilePath()));
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
