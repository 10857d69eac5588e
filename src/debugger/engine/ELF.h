#pragma once

#include <QList>

#include <string>

namespace Morvanth::Debugger {

// A symbol file of one core, as symbol file lists pass it around.
struct ELF
{
    std::string core;
    std::string file;

    bool operator==(const ELF& in_cOther) const { return core == in_cOther.core && file == in_cOther.file; }
    bool operator!=(const ELF& in_cOther) const { return !(*this == in_cOther); }
};

using ELFlist = QList<ELF>;

} // namespace Morvanth::Debugger
