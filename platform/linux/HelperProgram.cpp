/*
 * Builds helper paths in the application folder and reroutes a command through the run-i386
 * launcher there if that is executable.
 */
#include "platform/HelperProgram.h"

#include <QFileInfo>

namespace Platform {

QString helperProgramPath(const QString& in_cAppFolder, const QString& in_cName)
{
    return in_cAppFolder + QLatin1Char('/') + in_cName;
}

void x86Command(const QString& in_cAppFolder, QString& io_cProgram, QStringList& io_cArguments)
{
    const QString launcher = in_cAppFolder + QStringLiteral("/run-i386");
    if (!QFileInfo(launcher).isExecutable())
        return;
    // The old program becomes the launcher's first argument, so it is prepended before io_cProgram
    // is overwritten.
    io_cArguments.prepend(io_cProgram);
    io_cProgram = launcher;
}

} // namespace Platform
