#pragma once

#include "vrn/debugger/CoreLocation.h"

#include <QIcon>
#include <QObject>

#include <string>

namespace Morvanth::Debugger {
class Breakpoint;
}

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Editors {

class DisassemblerView;

// The debug mode's disassembler editors: opens or reuses one for a core, hands every one the last stop
// location and the breakpoint marks. It keeps no list: the open editors are found in the editor manager.
class DisassemblerAgent : public QObject
{
    Q_OBJECT

public:
    enum ViewMode { Opened = 0, Visible = 1, Current = 2 };

    explicit DisassemblerAgent(Vrn::Debugger::DebugManager* in_pManager);
    ~DisassemblerAgent() override;

    // Opened: the current view of the core, else the first open one; Visible: the first visible one;
    // Current: the current editor when it is a view of the core (any core for an empty name).
    DisassemblerView* findView(int in_nMode, const std::string& in_cCore) const;
    // A set-up view of the core showing the last stop (address 0 for another core); the current one
    // unless a new one is forced.
    DisassemblerView* openView(const std::string& in_cCore, bool in_bForceNew);
    void prepareView(const std::string& in_cCore, bool in_bNewWindow, bool in_bRefresh);
    // Brings the core's view forward, opening one when the core has none.
    void activateView(const std::string& in_cCore);
    // Keeps a location that comes from a call-stack frame and shows it in every view.
    void setLocation(const Vrn::Debugger::CoreLocation& in_cLocation);
    Vrn::Debugger::CoreLocation location() const;
    void refresh();
    void updateMarks();
    void markBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint, const QIcon& in_cIcon);
    void clearLocation();
    void closeAll();
    // Every view of the core, every view for an empty name, shows the text instead of code.
    void showMessage(const std::string& in_cCore, const QString& in_cText);
    // The core of the current view; empty without one.
    std::string currentCore() const;
    // The core and address of the current view's line; false (outputs untouched) without a current view.
    bool addressAtLine(int in_nLine, std::string* out_pCore, quint64* out_pAddress) const;
    Morvanth::Debugger::Breakpoint* findBreakpoint(const std::string& in_cCore, quint64 in_nAddress, int in_nKind,
                                                   int in_nResourceType) const;
    // Asks for a data breakpoint of the current view's core (the address preset unless 0) and lists it.
    void addDataBreakpoint(quint64 in_nAddress);

    // The mark icon of an address breakpoint resolved from an enabled source breakpoint.
    static int childIconIndex(int in_nResourceType, int in_nState);

private:
    QList<DisassemblerView*> openedViews() const;
    bool listed(const Morvanth::Debugger::Breakpoint* in_pBreakpoint) const;

    Vrn::Debugger::DebugManager* m_pManager;
    Vrn::Debugger::CoreLocation m_cLocation;
};

} // namespace Morvanth::Vrn::Editors
