#pragma once

#include "debugger/engine/ELF.h"

#include <QCoreApplication>
#include <QStringList>

namespace Morvanth {
namespace Vrn {

// What a deploy wrote over: for each symbol file a deploy put onto a core, the symbol files of that core that
// the debugger still holds (or that the same deploy put there before it) whose code lies where the new file's
// code now is. The debugger would show their source for the new program's code.
class OverwrittenCode
{
    Q_DECLARE_TR_FUNCTIONS(Morvanth::Vrn::OverwrittenCode)

public:
    // One text for each file of in_cDeployed (in the order written) that wrote over code of other files:
    // the core, the device and the files. Files that cannot be read count as holding no code.
    static QStringList messages(const Debugger::ELFlist& in_cDeployed, const Debugger::ELFlist& in_cLoaded,
                                const QString& in_cDevice);
};

} // namespace Vrn
} // namespace Morvanth
