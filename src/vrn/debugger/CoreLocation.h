#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <utility>

namespace Morvanth::Vrn::Debugger {

// One code location of one core, as the debug mode's manager hands it to the editor agents.
struct CoreLocation
{
    CoreLocation() = default;
    CoreLocation(std::string in_cCore, quint64 in_nAddress) : core(std::move(in_cCore)), address(in_nAddress) {}

    void reset() { *this = CoreLocation(); }

    std::string core;
    quint64 address = 0;
    QString file;
    QString detail;
    // Shown in a disassembler editor's title when not empty.
    QString label;
    int line = -1;
    // The call-stack frame the location belongs to; -1 for a plain address that is no stop location.
    int frame = -1;
    // The engine's show-call-site setting when the record was made.
    bool callSite = true;
};

} // namespace Morvanth::Vrn::Debugger
