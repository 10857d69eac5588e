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
    // the core, the device and the files; files of in_cWrittenBefore (put onto the device earlier in the same
    // run) are told apart: their programs do not run. Files that cannot be read count as holding no code. The
    // files whose code on their core was overwritten (and not written again by a later file) go to
    // out_pOverwritten.
    static QStringList messages(const Morvanth::Debugger::ELFlist& in_cDeployed, const Morvanth::Debugger::ELFlist& in_cLoaded,
                                const QString& in_cDevice, Morvanth::Debugger::ELFlist* out_pOverwritten = nullptr,
                                const Morvanth::Debugger::ELFlist& in_cWrittenBefore = {});
    // Records a deploy that succeeded: its files are on their cores again, the overwritten ones no longer.
    // Answers a text for each file a session now leaves out.
    static QStringList noteDeploy(const Morvanth::Debugger::ELFlist& in_cDeployed, const Morvanth::Debugger::ELFlist& in_cOverwritten);
    // Whether a deploy since wrote over the file's code on its core.
    static bool isOverwritten(const Morvanth::Debugger::ELF& in_cFile);
};

} // namespace Vrn
} // namespace Morvanth
