#pragma once

#include "debugger/engine/BreakpointContainer.h"

#include <QString>

#include <cstdint>
#include <string>

namespace Morvanth::Common::File {
class UserSettings;
}

namespace Morvanth::Vrn::Debugger {
class BreakpointIcons;
}

namespace Morvanth::Debugger {

class AddressBreakpoint;
class SourceBreakpoint;

// The IDE's list of the user's breakpoints, with look-ups, persistence and the link back to the IDE.
// Kinds and resource types are those of Breakpoint.
class BreakpointManager : public BreakpointContainer
{
public:
    // The first listed source breakpoint of that kind and resource type with that file (as UTF-8 bytes)
    // and that actual line (requested + offset).
    virtual SourceBreakpoint* findSourceBreakpoint(const QString& in_cFile, int in_nLine, int in_nKind,
                                                   int in_nResourceType) const = 0;
    virtual AddressBreakpoint* findAddressBreakpoint(const std::string& in_cCore, std::uint64_t in_nAddress,
                                                     int in_nKind, int in_nResourceType) const = 0;
    // The first listed breakpoint equal to in_pLike; deep: also an equal resolved child of a listed source
    // breakpoint that is not itself equal.
    virtual Breakpoint* findBreakpoint(Breakpoint* in_pLike, bool in_bDeep) const = 0;
    virtual Breakpoint* findByKind(int in_nKind, int in_nResourceType) const = 0;
    virtual bool hasPending() const = 0;
    virtual void load(Common::File::UserSettings* in_pProjectSettings,
                      const Vrn::Debugger::BreakpointIcons* in_pIcons) = 0;
    // Asks the IDE to apply the breakpoints at once (true) or after its short delay (false).
    virtual void applyBreakpoints(bool in_bApplyNow) = 0;
    virtual bool removeBreakpoint(Breakpoint* in_pBreakpoint) = 0;
    virtual void clear() = 0;
    virtual int save(Common::File::UserSettings* in_pProjectSettings) = 0;
    // Whether a set or unset was requested.
    virtual bool setBreakpointEnabled(Breakpoint* in_pBreakpoint, bool in_bEnable) = 0;
};

} // namespace Morvanth::Debugger

Q_DECLARE_INTERFACE(Morvanth::Debugger::BreakpointManager, "BreakpointManager")
