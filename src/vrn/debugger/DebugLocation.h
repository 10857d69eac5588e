#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

namespace Morvanth::Vrn::Debugger {

// Where a core stands, as the debug mode's manager keeps it and hands it to the editor agents.
struct DebugLocation
{
    DebugLocation() = default;
    DebugLocation(const std::string& in_cCore, quint64 in_nValue) : core(in_cCore), value(in_nValue) {}

    std::string core;
    quint64 value = 0;
    QString file;
    QString function;
    QString module;
    int line = -1;
    // The call-stack frame the location comes from; -1 when from none.
    int frame = -1;
    bool callSite = true;
};

} // namespace Morvanth::Vrn::Debugger
