#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Helper programs that the IDE ships below its program folder in_cAppFolder.

// The file of the helper program in_cName (a path below the folder without suffix, as "lumaro/lumaro").
// Windows appends ".exe"; Linux takes the name as it is.
QString helperProgramPath(const QString& in_cAppFolder, const QString& in_cName);

// Turns the command of a 32-bit x86 helper program (program file and arguments) into the one that starts it.
// Windows runs such programs as they are. Linux: through the script run-i386 in the program folder, which
// runs the program natively where the machine can and under qemu-i386 otherwise; without that script the
// program is started as it is.
void x86Command(const QString& in_cAppFolder, QString& io_cProgram, QStringList& io_cArguments);

} // namespace Platform
