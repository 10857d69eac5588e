#pragma once

#include "vrn/debugger/CoreLocation.h"

#include <QObject>

#include <string>

namespace Morvanth::Debugger {
class Breakpoint;
}

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Editors {

// The debug mode's disassembler views of the cores. The views do not exist yet: the agent keeps the
// location it is given and finds no view, no address and no breakpoint.
class DisassemblerAgent : public QObject
{
    Q_OBJECT

public:
    explicit DisassemblerAgent(Vrn::Debugger::DebugManager* in_pManager);
    ~DisassemblerAgent() override;

    // Keeps a location that comes from a call-stack frame.
    void setLocation(const Vrn::Debugger::CoreLocation& in_cLocation);
    Vrn::Debugger::CoreLocation location() const;
    void refresh();
    // The core and address of the current view's line; false (outputs untouched) without a current view.
    bool addressAtLine(int in_nLine, std::string* out_pCore, quint64* out_pAddress) const;
    // The core of the current view; empty without one.
    std::string currentCore() const;
    Morvanth::Debugger::Breakpoint* findBreakpoint(const std::string& in_cCore, quint64 in_nAddress, int in_nKind,
                                                   int in_nResourceType) const;
    void activateView();
    void prepareView(const std::string& in_cCore, bool in_bNewWindow, bool in_bRefresh);

private:
    Vrn::Debugger::DebugManager* m_pManager;
    Vrn::Debugger::CoreLocation m_cLocation;
};

} // namespace Morvanth::Vrn::Editors
